#include "engine/physics/physics.h"

#include <algorithm>
#include <map>

#include "engine/log.h"
#include "engine/physics/state.h"

namespace engine {

namespace {

// Mirrored scales become positive and flattened ones are raised to 1e-4, so no Bullet shape gets a
// zero or negative size.
Vec3 AbsScale(const Transform& t) {
  Vec3 s = glm::abs(t.lossyScale());
  return glm::max(s, Vec3(1e-4f));
}

// The same key comes out for either order, with the smaller serial in the high half: (7, 3) and
// (3, 7) both give 3 << 32 | 7. Sorting keys therefore sorts by the lower serial first.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// The colliders a collision object stands for.
void CollidersOf(const ObjectInfo* info, std::vector<Collider*>& out) {
  out.clear();
  if (!info) return;
  if (info->isBody) {
    if (info->body && info->body->state) out = info->body->state->parts;
  } else if (info->collider) {
    out.push_back(info->collider);
  }
}

GameObject* ObjectOf(const ObjectInfo* info) {
  if (info->isBody) return info->body->gameObject();
  return info->collider->gameObject();
}

bool IsTriggerObject(const ObjectInfo* info) {
  return !info->isBody && info->collider && info->collider->isTrigger();
}

// The rigid body of a collision object ("the body it is or rides on").
Rigidbody* BodyOf(const ObjectInfo* info) { return info->body; }

}  // namespace

struct PhysicsSystem::Impl : btOverlapFilterCallback {
  PhysicsSystem* sys;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  int solverIterations = 10;

  std::vector<Collider*> colliders;  // registration order
  std::vector<Rigidbody*> bodies;
  std::vector<Joint*> joints;
  // Set whenever some component needs building or tearing down; while it is false, Rebuild costs
  // one test.
  bool structureDirty = false;
  // Shared by colliders and bodies. It starts at 1 because SerialOf gives 0 for a collider without
  // state.
  uint32_t nextSerial = 1;
  // Each pair is stored with the lower address first; IsIgnored and IgnoreCollision must order
  // their arguments the same way.
  std::set<std::pair<const Collider*, const Collider*>> ignored;
  std::vector<uint64_t> touching;  // sorted pair keys of the last step
  // Scratch lists for Allowed, which is const and runs for many pairs; keeping them avoids an
  // allocation each time.
  mutable std::vector<Collider*> tmpA, tmpB;

  explicit Impl(PhysicsSystem* s) : sys(s) { MakeWorld(); }

  void MakeWorld() {
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    // Pools for a thousand touching pairs (Bullet's default is four thousand,
    // megabytes cleared at every world made, on every scene switch); past
    // them Bullet allocates from the heap, so nothing is ever short.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(sys->gravity_));
    world->getPairCache()->setOverlapFilterCallback(this);
    world->getSolverInfo().m_numIterations = solverIterations;
    touching.clear();
  }

  // The broadphase filter: ignored pairs never reach the narrow phase.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    return Allowed(static_cast<const ObjectInfo*>(o0->getUserPointer()),
                   static_cast<const ObjectInfo*>(o1->getUserPointer()));
  }

  // Decides whether two collision objects may form a pair. Bullet asks when the pair first
  // overlaps and then keeps it, so a later change of anything read here needs Refilter on the
  // objects concerned.
  bool Allowed(const ObjectInfo* a, const ObjectInfo* b) const {
    if (!a || !b) return false;
    bool ta = IsTriggerObject(a), tb = IsTriggerObject(b);
    if (a->controller || b->controller) {
      // The controller finds solids by its own sweeps; in the world it only enters triggers.
      if (!(ta || tb)) return false;
    } else if (!ta && !tb && !a->dynamic && !b->dynamic) {
      return false;  // two solids that the solver does not move never meet
    }
    // Riders carry the body they ride on, so a trigger on or below a body does not report that
    // same body.
    Rigidbody* ba = BodyOf(a);
    if (ba && ba == BodyOf(b)) return false;  // parts of one body
    int la = ObjectOf(a)->layer(), lb = ObjectOf(b)->layer();
    // One row is enough because the layer matrix is symmetric.
    if (!(Layers::CollisionMask(la) & (1u << lb))) return false;
    // Bullet filters whole collision objects here, so one ignored pair among their parts keeps the
    // two objects apart.
    if (!ignored.empty()) {
      CollidersOf(a, tmpA);
      CollidersOf(b, tmpB);
      for (Collider* x : tmpA)
        for (Collider* y : tmpB)
          if (IsIgnored(x, y)) return false;
    }
    // A body without solid colliders has only a placeholder shape, which must not touch anything.
    return !((a->isBody && a->body->state->parts.empty()) || (b->isBody && b->body->state->parts.empty()));
  }

  bool IsIgnored(const Collider* x, const Collider* y) const {
    if (x > y) std::swap(x, y);
    return ignored.count({x, y}) > 0;
  }

  // --- building ---

  btCollisionObject* ObjectOfCollider(Collider* c) {
    if (!c->state) return nullptr;
    if (c->state->object) return c->state->object.get();
    if (c->state->partOf && c->state->partOf->state) return c->state->partOf->state->body.get();
    return nullptr;
  }

  // Takes an object out of the world and puts it back, so the broadphase
  // asks the filter again about every pair it overlaps now.
  void Refilter(btCollisionObject* o) {
    // Without a broadphase handle the object is not in the world, and adding it later asks the
    // filter anyway.
    if (!o || !o->getBroadphaseHandle()) return;
    // A rigid body has to go back through addRigidBody, since a plain collision object would not
    // be simulated.
    if (auto* rb = btRigidBody::upcast(o)) {
      world->removeRigidBody(rb);
      world->addRigidBody(rb);
    } else {
      world->removeCollisionObject(o);
      world->addCollisionObject(o);
    }
  }

  // Drops the constraint but keeps the stored frames, so a rebuild restores the relative pose from
  // connection time and not the pose of the moment.
  void TeardownJoint(Joint* j) {
    auto& s = *j->state;
    if (s.constraint) {
      world->removeConstraint(s.constraint.get());
      s.constraint.reset();
      // A sleeping body that was held by the joint would otherwise stay hanging where it is.
      if (s.builtA && s.builtA->state && s.builtA->state->body) s.builtA->state->body->activate(true);
      if (s.builtB && s.builtB->state && s.builtB->state->body) s.builtB->state->body->activate(true);
    }
    s.builtA = s.builtB = nullptr;
    s.dirty = true;
    structureDirty = true;
  }

  // Returns a collider to the unbuilt state. The body it was part of uses its shape, so that body
  // is marked dirty and has to be rebuilt as well.
  void TeardownCollider(Collider* c) {
    auto& s = *c->state;
    if (s.object) {
      world->removeCollisionObject(s.object.get());
      s.object.reset();
    }
    if (s.partOf && s.partOf->state) {
      s.partOf->state->dirty = true;
      structureDirty = true;
    }
    s.shape.reset();
    s.partOf = nullptr;
    s.ridesOn = nullptr;
    s.childIndex = -1;
    s.dirty = true;
    structureDirty = true;
  }

  // Takes a body out of the world together with everything that points at it: joints first, as
  // their constraints refer to the body, and afterwards its parts and riders, whose stored info
  // names it.
  void TeardownBody(Rigidbody* b) {
    auto& s = *b->state;
    for (Joint* j : joints)
      if (j->state->builtA == b || j->state->builtB == b) TeardownJoint(j);
    if (s.body) {
      // Saved so that a rebuild in mid-flight, for example after a change of mass, continues at
      // the same speed.
      s.savedVelocity = FromBt(s.body->getLinearVelocity());
      s.savedAngular = FromBt(s.body->getAngularVelocity());
      world->removeRigidBody(s.body.get());
      s.body.reset();
    }
    for (Collider* c : colliders)
      if (c->state->partOf == b || c->state->ridesOn == b) {
        if (c->state->partOf == b) c->state->partOf = nullptr;
        TeardownCollider(c);
      }
    s.parts.clear();
    s.compound.reset();
    s.placeholder.reset();
    s.dirty = true;
    structureDirty = true;
  }

  // Finds the nearest live body of this system, starting at the collider's own object. A trigger
  // next to a Rigidbody thus rides on that body, though it is left out of the body's shape.
  Rigidbody* BodyFor(Collider* c) {
    for (Transform* t = &c->transform(); t; t = t->parent())
      for (auto& comp : t->gameObject()->components())
        if (auto* b = dynamic_cast<Rigidbody*>(comp.get()))
          if (b->state && b->state->sys == sys && !b->destroyed()) return b;
    return nullptr;
  }

  void BuildBody(Rigidbody* b) {
    auto& s = *b->state;
    Transform& t = b->transform();
    Vec3 scale = AbsScale(t);
    s.builtScale = t.lossyScale();
    s.parts.clear();
    for (auto& comp : b->gameObject()->components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c || !c->state || c->state->sys != sys || c->isTrigger() || dynamic_cast<CharacterController*>(c))
        continue;
      if (c->state->object) TeardownCollider(c);
      s.parts.push_back(c);
    }
    btCollisionShape* shape = nullptr;
    bool direct = s.parts.size() == 1 && s.parts[0]->center == Vec3(0);
    if (direct) {
      Collider* c = s.parts[0];
      c->state->shape = c->MakeShape(scale);
      shape = c->state->shape.get();
    } else if (!s.parts.empty()) {
      s.compound = std::make_unique<btCompoundShape>(true, int(s.parts.size()));
      for (Collider* c : s.parts) {
        c->state->shape = c->MakeShape(scale);
        btTransform local(btQuaternion::getIdentity(), ToBt(c->center * scale));
        s.compound->addChildShape(local, c->state->shape.get());
      }
      shape = s.compound.get();
    } else {
      s.placeholder = std::make_unique<btSphereShape>(0.01f);
      shape = s.placeholder.get();
    }
    for (size_t i = 0; i < s.parts.size(); ++i) {
      auto& cs = *s.parts[i]->state;
      cs.partOf = b;
      cs.childIndex = int(i);
      cs.ridesOn = nullptr;
      cs.dirty = false;
      cs.builtScale = s.builtScale;
    }
    bool kinematic = b->isKinematic;
    float mass = kinematic ? 0.f : std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    ci.m_startWorldTransform = ToBt(t.position(), t.rotation());
    ci.m_linearDamping = 0;
    ci.m_angularDamping = 0;
    ci.m_friction = 0.6f;
    ci.m_restitution = 0;
    ci.m_linearSleepingThreshold = std::max(b->sleepThreshold, 0.f) * 10;
    ci.m_angularSleepingThreshold = std::max(b->sleepThreshold, 0.f) * 20;
    s.body = std::make_unique<btRigidBody>(ci);
    btRigidBody* rb = s.body.get();
    s.info = ObjectInfo{nullptr, b, true, !kinematic, false};
    rb->setUserPointer(&s.info);
    if (kinematic) {
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
    }
    if (s.parts.empty()) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    int c = b->constraints;
    rb->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    if (!b->useGravity) rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b->continuousCollision && !kinematic) {
      // Sweep a sphere a little inside the shape whenever the body moves
      // more than that radius in a step.
      btVector3 centre;
      btScalar radius = 0;
      shape->getBoundingSphere(centre, radius);
      rb->setCcdMotionThreshold(radius * 0.5f);
      rb->setCcdSweptSphereRadius(radius * 0.5f);
    }
    world->addRigidBody(rb);
    if (!b->useGravity) rb->setGravity(btVector3(0, 0, 0));
    if (!kinematic) {
      rb->setLinearVelocity(ToBt(s.savedVelocity) * rb->getLinearFactor());
      rb->setAngularVelocity(ToBt(s.savedAngular) * rb->getAngularFactor());
      if (s.pendingForce != Vec3(0)) rb->applyCentralForce(ToBt(s.pendingForce));
      if (s.pendingTorque != Vec3(0)) rb->applyTorque(ToBt(s.pendingTorque));
    }
    s.pendingForce = s.pendingTorque = Vec3(0);
    if (s.wantSleep && !kinematic) rb->setActivationState(ISLAND_SLEEPING);
    s.syncedVersion = t.version();
    s.curPos = s.prevPos = t.position();
    s.curRot = s.prevRot = t.rotation();
    s.dirty = false;
  }

  // Gives a collision object of its own to a collider that is not part of a body: static scenery,
  // a trigger, a rider or a character controller.
  void BuildOwn(Collider* c) {
    auto& s = *c->state;
    Transform& t = c->transform();
    s.builtScale = t.lossyScale();
    s.shape = c->MakeShape(AbsScale(t));
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = s.object.get();
    o->setCollisionShape(s.shape.get());
    bool cc = dynamic_cast<CharacterController*>(c) != nullptr;
    // A controller does not ride on a body above it, since its own moves decide where it is.
    Rigidbody* body = cc ? nullptr : BodyFor(c);
    s.ridesOn = body;
    s.partOf = nullptr;
    // The dynamic flag is that of the carrying body. It lets a rider meet static solids in
    // Allowed, and it is fixed at build time, which is why tearing down the body tears down its
    // riders.
    s.info = ObjectInfo{c, body, false, body && !body->isKinematic, cc};
    o->setUserPointer(&s.info);
    int flags = body || cc ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Riders and the controller detect and are found; the body's own shape does the pushing.
    if (c->isTrigger() || body || cc) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setActivationState(DISABLE_DEACTIVATION);
    o->setWorldTransform(OwnPose(c));
    world->addCollisionObject(o);
    s.syncedVersion = t.version();
    s.dirty = false;
  }

  // The centre is scaled and rotated with the object, but a controller's capsule keeps an upright
  // orientation however its object is turned.
  btTransform OwnPose(Collider* c) {
    Transform& t = c->transform();
    Vec3 p = t.position() + t.rotation() * (c->center * AbsScale(t));
    if (dynamic_cast<CharacterController*>(c)) return ToBt(p, Quat(1, 0, 0, 0));
    return ToBt(p, t.rotation());
  }

  // Builds the constraint once both bodies exist. The early returns for a body not yet built leave
  // the joint dirty, so a later Rebuild tries again.
  void BuildJoint(Joint* j) {
    auto& s = *j->state;
    Rigidbody* a = j->GetComponent<Rigidbody>();
    if (!a || !a->state || !a->state->body || a->state->sys != sys) return;
    Rigidbody* b = j->connectedBody.get();
    if (b && (!b->state || !b->state->body || b->state->sys != sys)) return;
    if (!b && s.framesSet && s.framesFor) return;  // the connected body is gone: the joint stays broken
    if (b == a) {
      Log::Error("Joint on " + j->name() + ": connected to its own body; skipped");
      s.dirty = false;
      return;
    }
    // Frames are computed once per connection. Later rebuilds reuse them, so a joint that is
    // strained at that moment does not take the strained pose as its rest pose.
    if (!s.framesSet || s.framesFor != b) {
      // Frames from the pose at connection time: the joint starts satisfied.
      Mat4 wa = a->transform().localToWorld();
      Vec3 sa = a->transform().lossyScale();
      // Bullet frames carry no scale, so the pose leaves it out and the anchor is multiplied by it
      // instead. Example at scale 1 without rotation: A at (0, 2, 0) with anchor (0, 1, 0) puts
      // the joint at (0, 3, 0); for B at (0, 5, 0) the origin of frameB is (0, -2, 0).
      Mat4 poseA = glm::translate(Mat4(1.0f), a->transform().position()) * glm::mat4_cast(a->transform().rotation());
      Vec3 anchorWorld = Vec3(wa * Vec4(j->anchor, 1));
      Mat4 frameA = glm::translate(Mat4(1.0f), j->anchor * sa) * JointBasis(j);
      Mat4 worldFrame = poseA * frameA;
      // Without a connected body this stays the identity, so frameB is expressed in world space.
      Mat4 poseB(1.0f);
      if (b) poseB = glm::translate(Mat4(1.0f), b->transform().position()) * glm::mat4_cast(b->transform().rotation());
      Mat4 frameB = glm::inverse(poseB) * worldFrame;
      // A given connectedAnchor replaces only the position; the rotation still comes from the pose
      // at connection time.
      if (!j->autoConfigureConnectedAnchor) {
        Vec3 ca = j->connectedAnchor;
        if (b) ca *= b->transform().lossyScale();
        frameB[3] = Vec4(ca, 1);
      } else {
        j->connectedAnchor = b ? b->transform().InverseTransformPoint(anchorWorld) : anchorWorld;
      }
      s.frameA = frameA;
      s.frameB = frameB;
      s.framesSet = true;
      s.framesFor = b;
    }
    btTypedConstraint* con = j->Build(*a->state->body, b ? b->state->body.get() : nullptr, s.frameA, s.frameB);
    if (!con) {
      s.dirty = false;
      return;
    }
    s.constraint.reset(con);
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    world->addConstraint(con, !j->enableCollision);
    s.builtA = a;
    s.builtB = b;
    s.dirty = false;
    // A sleeping body would not respond to the new constraint.
    a->state->body->activate(true);
    if (b) b->state->body->activate(true);
  }

  // Turns the joint's axes into an orthonormal frame, with x the twist axis, y the swing axis made
  // perpendicular to it and z their cross product. Joints of other types get the identity.
  static Mat4 JointBasis(Joint* j) {
    auto* cj = dynamic_cast<CharacterJoint*>(j);
    if (!cj) return Mat4(1.0f);
    Vec3 x = glm::length(cj->axis) > 1e-6f ? glm::normalize(cj->axis) : Vec3(1, 0, 0);
    Vec3 y = cj->swingAxis - x * glm::dot(cj->swingAxis, x);
    // A swing axis parallel to the twist axis leaves nothing after the projection. Axis (1, 0, 0)
    // with swing (2, 0, 0) falls back to (0, 1, 0); a twist axis near y takes z. The next line
    // makes the fallback perpendicular as well.
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    y = glm::normalize(y - x * glm::dot(y, x));
    Vec3 z = glm::cross(x, y);
    Mat4 m(1.0f);
    m[0] = Vec4(x, 0);
    m[1] = Vec4(y, 0);
    m[2] = Vec4(z, 0);
    return m;
  }

  // Brings the Bullet world in line with the dirty flags. Bodies are built first because they
  // claim their parts, then own objects for the colliders left over, and joints last because they
  // need finished bodies.
  void Rebuild() {
    if (!structureDirty) return;
    structureDirty = false;
    // Tearing a collider down dirties its body and the reverse: go until still.
    for (bool changed = true; changed;) {
      changed = false;
      for (Rigidbody* b : bodies)
        if (b->state->dirty && b->state->body) TeardownBody(b), changed = true;
      for (Collider* c : colliders)
        if (c->state->dirty && (c->state->object || c->state->partOf)) TeardownCollider(c), changed = true;
    }
    // The teardowns above raised the flag again, but their work is done just below.
    structureDirty = false;
    for (Rigidbody* b : bodies)
      if (b->state->dirty) BuildBody(b);
    for (Collider* c : colliders)
      if (!c->state->partOf && !c->state->object) BuildOwn(c);
    // A joint without a constraint is tried at each rebuild, so one that was waiting for its body
    // connects once that body is there.
    for (Joint* j : joints)
      if (j->state->dirty || !j->state->constraint) {
        if (j->state->constraint) TeardownJoint(j);
        BuildJoint(j);
      }
    structureDirty = false;
  }

  // Pushes transforms moved by code into the world.
  void SyncMoved() {
    for (Rigidbody* b : bodies) {
      auto& s = *b->state;
      if (!s.body) continue;
      Transform& t = b->transform();
      // Shapes have the scale built in, so a new scale needs a rebuild and not just a new pose.
      if (t.lossyScale() != s.builtScale) {
        s.dirty = true;
        structureDirty = true;
        continue;
      }
      btRigidBody* rb = s.body.get();
      // A requested move wins over the transform; a part that was not requested keeps the body's
      // current value.
      if (s.pendingPos || s.pendingRot) {
        Vec3 p = s.pendingPos ? s.targetPos : FromBt(rb->getWorldTransform().getOrigin());
        Quat q = s.pendingRot ? s.targetRot : FromBt(rb->getWorldTransform().getRotation());
        s.pendingPos = s.pendingRot = false;
        rb->setWorldTransform(ToBt(p, q));
        // For a kinematic body the interpolation pose is left at the old place: Bullet derives the
        // body's velocity from the difference, so a move of 0.1 in a step of 0.02 pushes others at
        // speed 5. A dynamic body is placed without such a velocity.
        if (!b->isKinematic) rb->setInterpolationWorldTransform(rb->getWorldTransform());
        t.SetPosition(p);
        t.SetRotation(q);
        rb->activate(true);
        s.syncedVersion = t.version();
        continue;
      }
      // An equal version means that nobody has written the transform since it was last pushed or
      // written back.
      if (t.version() == s.syncedVersion) continue;
      rb->setWorldTransform(ToBt(t.position(), t.rotation()));
      if (!b->isKinematic) rb->setInterpolationWorldTransform(rb->getWorldTransform());
      rb->activate(true);
      s.syncedVersion = t.version();
      // A jump made by code is not smoothed: both interpolation poses take the new place.
      s.curPos = s.prevPos = t.position();
      s.curRot = s.prevRot = t.rotation();
    }
    for (Collider* c : colliders) {
      auto& s = *c->state;
      if (!s.object) continue;
      Transform& t = c->transform();
      if (t.version() == s.syncedVersion) continue;
      if (t.lossyScale() != s.builtScale) {
        s.dirty = true;
        structureDirty = true;
        continue;
      }
      s.object->setWorldTransform(OwnPose(c));
      // Refreshes the broadphase box at once, so a query made before the next step finds the
      // collider at its new place.
      world->updateSingleAabb(s.object.get());
      s.syncedVersion = t.version();
    }
    // Rebuild clears the flag and stores the new scales, so the second pass has only the remaining
    // moves to push.
    if (structureDirty) {
      Rebuild();
      SyncMoved();
    }
  }

  uint32_t SerialOf(const Collider* c) const { return c->state ? c->state->serial : 0; }

  // Maps a Bullet child index to the collider it stands for. An index of -1 or out of range falls
  // back to the first part.
  Collider* ColliderAt(const btCollisionObject* o, int index) const {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info) return nullptr;
    if (!info->isBody) return info->collider;
    auto& parts = info->body->state->parts;
    if (parts.empty()) return nullptr;
    if (parts.size() == 1 || index < 0 || index >= int(parts.size())) return parts[0];
    return parts[index];
  }

  // Uses the velocity stored before the solver ran, so contacts report the speed of the impact and
  // not what is left after it. Riders report their body's velocity; colliders without a body count
  // as still.
  Vec3 VelocityOf(const btCollisionObject* o) const {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (info && info->body && info->body->state && info->body->state->body)
      return info->body->state->stepVelocity;
    return Vec3(0);
  }

  // A contact copied out of Bullet before any callback runs. The Refs become null if a callback
  // destroys one of the colliders.
  struct NewContact {
    uint64_t key;
    Ref<Component> a, b;  // a has the lower serial
    Vec3 point, normalOnA, velA, velB;  // normal points from b towards a
    float separation;
  };

  // Compares the touching pairs of this step with those of the last and puts only the new ones in
  // out. Triggers come through here too, since Bullet keeps manifolds for objects without contact
  // response.
  void CollectContacts(std::vector<NewContact>& out) {
    std::vector<uint64_t> now;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      int pts = m->getNumContacts();
      if (pts == 0) continue;
      int best = 0;
      // The point with the smallest distance, the deepest one, stands for the whole manifold.
      for (int k = 1; k < pts; ++k)
        if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
      const btManifoldPoint& pt = m->getContactPoint(best);
      Collider* c0 = ColliderAt(m->getBody0(), pt.m_index0);
      Collider* c1 = ColliderAt(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      uint64_t key = PairKey(SerialOf(c0), SerialOf(c1));
      // This needs touching to be sorted. The looser rule for known pairs prevents repeated
      // starts: at a distance of 0.005 a known pair goes on, while a new one is not reported yet.
      bool was = std::binary_search(touching.begin(), touching.end(), key);
      // Points within the breaking distance keep a pair; a new one needs a touch.
      if (!was && pt.getDistance() > 1e-3f) continue;
      now.push_back(key);
      if (was) continue;
      bool swap = SerialOf(c0) > SerialOf(c1);
      NewContact nc;
      nc.key = key;
      nc.a.reset(swap ? c1 : c0);
      nc.b.reset(swap ? c0 : c1);
      Vec3 pa = FromBt(pt.getPositionWorldOnA()), pb = FromBt(pt.getPositionWorldOnB());
      nc.point = (pa + pb) * 0.5f;
      Vec3 nB = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
      // Bullet's normal points from body1 to body0, so it is negated when the order by serial
      // swaps the two.
      nc.normalOnA = swap ? -nB : nB;
      Vec3 v0 = VelocityOf(m->getBody0()), v1 = VelocityOf(m->getBody1());
      nc.velA = swap ? v1 : v0;
      nc.velB = swap ? v0 : v1;
      nc.separation = pt.getDistance();
      out.push_back(nc);
    }
    // Several manifolds can name the same pair, so duplicates are removed; the sorted result
    // serves the binary search of the next step.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching.swap(now);
    // Ordering by key makes callbacks follow registration order and not the order of Bullet's
    // manifolds.
    std::sort(out.begin(), out.end(), [](const NewContact& x, const NewContact& y) { return x.key < y.key; });
    out.erase(std::unique(out.begin(), out.end(), [](const NewContact& x, const NewContact& y) { return x.key == y.key; }),
              out.end());
  }

  // Checks both halves of each key, as the collider may have been the lower or the higher serial
  // of its pair.
  void ForgetPairsOf(const Collider* c) {
    if (!c->state || touching.empty()) return;
    uint32_t s = c->state->serial;
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [s](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; }),
                   touching.end());
  }
};

// ---------------- the system ----------------

PhysicsSystem::PhysicsSystem(Runtime& runtime) : rt_(runtime), gravity_(0, -9.81f, 0), impl_(std::make_unique<Impl>(this)) {
  rt_.AddSystem(this);
  Layers::HookTemplates();
  hitTester_ = rt_.input.AddHitTester(100, [this](Vec2 screen, std::vector<PointerHandler*>& out) {
    // Until a screen ray function is set, the physics takes no pointer presses.
    if (!screenRay_) return;
    Vec3 origin, dir;
    if (!screenRay_(screen, origin, dir)) return;
    RaycastHit hit;
    // Only the closest hit counts, so a collider in front hides handlers behind it even when it
    // has none itself.
    if (!Raycast(origin, dir, &hit, 1e5f, pressMask)) return;
    // The object hit and its ancestors up to the body it belongs to.
    for (Transform* t = &hit.collider->transform(); t; t = t->parent()) {
      for (auto& c : t->gameObject()->components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()))
          if (c->isActiveAndEnabled() && h->TakesPress()) out.push_back(h);
      // Handlers above the body's object are not asked. Without a body the walk goes up to the
      // root.
      if (hit.rigidbody && t == &hit.rigidbody->transform()) break;
    }
  });
  layerListener_ = Layers::AddListener([this](int a, int b) {
    auto& I = *impl_;
    // A negative layer, sent by Layers::Reset, matches every object.
    auto touches = [a, b](GameObject* o) { return a < 0 || o->layer() == a || o->layer() == b; };
    for (Rigidbody* body : I.bodies)
      if (body->state->body && touches(body->gameObject())) I.Refilter(body->state->body.get());
    for (Collider* c : I.colliders)
      if (c->state->object && touches(c->gameObject())) I.Refilter(c->state->object.get());
  });
}

// The listener and the hit tester capture this, so they are removed before anything is torn down.
// Components can outlive the system: their states stay and a null sys marks them as detached.
PhysicsSystem::~PhysicsSystem() {
  Layers::RemoveListener(layerListener_);
  rt_.input.RemoveHitTester(hitTester_);
  rt_.RemoveSystem(this);
  auto& I = *impl_;
  for (Joint* j : I.joints) I.TeardownJoint(j), j->state->sys = nullptr;
  for (Rigidbody* b : I.bodies) I.TeardownBody(b);
  for (Collider* c : I.colliders) I.TeardownCollider(c);
  for (Rigidbody* b : I.bodies) b->state->sys = nullptr;
  for (Collider* c : I.colliders) c->state->sys = nullptr;
  // The objects were removed above, while the world still existed, because the teardown calls go
  // through it.
  impl_->world.reset();
}

PhysicsSystem* PhysicsSystem::Of(Runtime* rt) { return rt ? rt->GetSystem<PhysicsSystem>() : nullptr; }

btDiscreteDynamicsWorld* PhysicsSystem::world() { return impl_->world.get(); }

void PhysicsSystem::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  // Bodies that do not use gravity are held at zero whatever the world's value is.
  for (Rigidbody* b : impl_->bodies)
    if (b->state->body && !b->useGravity) b->state->body->setGravity(btVector3(0, 0, 0));
}

void PhysicsSystem::SetSolverIterations(int n) {
  impl_->solverIterations = std::max(1, n);
  impl_->world->getSolverInfo().m_numIterations = impl_->solverIterations;
}

// Missing objects are built first, since SyncMoved skips components that have none. With nothing
// dirty or moved this only compares versions and scales.
void PhysicsSystem::SyncTransforms() {
  impl_->Rebuild();
  impl_->SyncMoved();
}

// One fixed step: sync, apply drag, simulate, write poses back, move the riders and then call the
// contact handlers. The handlers come last so that they see finished poses and may change or
// destroy components.
void PhysicsSystem::PhysicsStep(float dt) {
  auto& I = *impl_;
  SyncTransforms();
  for (Rigidbody* b : I.bodies) {
    auto& s = *b->state;
    if (s.body && b->isKinematic) s.stepVelocity = FromBt(s.body->getLinearVelocity());
    if (!s.body || b->isKinematic) continue;
    btRigidBody* rb = s.body.get();
    // Taken before the solver runs: a ball hitting the floor at (0, -5, 0) reports that speed even
    // if the solver stops it in this step.
    s.stepVelocity = FromBt(rb->getLinearVelocity());
    if (b->interpolate) {
      // The start pose comes from the body and not the transform, which may hold a blended pose
      // from Tweens.
      s.prevPos = FromBt(rb->getWorldTransform().getOrigin());
      s.prevRot = FromBt(rb->getWorldTransform().getRotation());
    }
    if (!rb->isActive()) continue;
    // Dividing keeps the factor positive for large values: drag 100 with dt 0.02 gives 1/3, where
    // 1 - drag * dt would give -1 and reverse the motion.
    if (b->drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() * (1.f / (1.f + b->drag * dt)));
    if (b->angularDrag > 0) rb->setAngularVelocity(rb->getAngularVelocity() * (1.f / (1.f + b->angularDrag * dt)));
  }
  // With 0 substeps Bullet advances by exactly dt and keeps no time of its own; the caller sets
  // the pace.
  I.world->stepSimulation(dt, 0, dt);
  ++steps_;
  sinceStep_ -= dt;
  // Write the solver's poses back to the transforms.
  for (Rigidbody* b : I.bodies) {
    auto& s = *b->state;
    if (!s.body || b->isKinematic) continue;
    btRigidBody* rb = s.body.get();
    Transform& t = b->transform();
    Vec3 p = FromBt(rb->getWorldTransform().getOrigin());
    Quat q = FromBt(rb->getWorldTransform().getRotation());
    s.curPos = p;
    s.curRot = q;
    // A sleeping body whose transform is untouched is not written, so its version and those of its
    // children do not change. Interpolated bodies are still written, to leave a blended pose for
    // the final one.
    if (!rb->isActive() && t.version() == s.syncedVersion && !b->interpolate) continue;
    t.SetPosition(p);
    t.SetRotation(q);
    s.syncedVersion = t.version();
  }
  // A body under another body was moved again by its parent's write: write it
  // once more (deeper nestings need a pass per level).
  for (int pass = 0; pass < 8; ++pass) {
    bool again = false;
    for (Rigidbody* b : I.bodies) {
      auto& s = *b->state;
      // A differing version here means that a parent written in the loop above carried this
      // transform along. Each pass can move deeper children again, hence the repetition, limited
      // to 8.
      if (!s.body || b->isKinematic || b->transform().version() == s.syncedVersion) continue;
      if (!b->transform().parent()) continue;
      b->transform().SetPosition(s.curPos);
      b->transform().SetRotation(s.curRot);
      s.syncedVersion = b->transform().version();
      again = true;
    }
    if (!again) break;
  }
  // Riders follow their bodies before contacts are read by anyone.
  for (Collider* c : I.colliders)
    if (c->state->object && c->state->ridesOn && c->transform().version() != c->state->syncedVersion) {
      // A rider's own object follows the freshly written transform; recording the version keeps
      // SyncMoved from pushing it again.
      c->state->object->setWorldTransform(I.OwnPose(c));
      c->state->syncedVersion = c->transform().version();
    }

  std::vector<Impl::NewContact> fresh;
  I.CollectContacts(fresh);
  for (auto& nc : fresh) {
    // Both sides are told, the collider with the lower serial first.
    for (int side = 0; side < 2; ++side) {
      auto* self = static_cast<Collider*>(side == 0 ? nc.a.get() : nc.b.get());
      auto* other = static_cast<Collider*>(side == 0 ? nc.b.get() : nc.a.get());
      if (!self || !other) break;  // a callback destroyed one of them
      GameObject* obj = self->gameObject();
      if (obj->destroyed() || other->gameObject()->destroyed()) break;
      Contact ct;
      ct.thisCollider = self;
      ct.otherCollider = other;
      ct.gameObject = other->gameObject();
      ct.otherRigidbody = other->attachedRigidbody();
      ct.thisInstanceId = obj->GetInstanceID();
      ct.otherInstanceId = ct.gameObject->GetInstanceID();
      ct.thisIsTrigger = self->isTrigger();
      ct.otherIsTrigger = other->isTrigger();
      ct.isTrigger = ct.thisIsTrigger || ct.otherIsTrigger;
      ct.point = nc.point;
      // The stored normal points towards a, so b receives it negated; either way it points towards
      // the receiver. The relative velocity below flips the same way.
      ct.normal = side == 0 ? nc.normalOnA : -nc.normalOnA;
      ct.relativeVelocity = side == 0 ? nc.velA - nc.velB : nc.velB - nc.velA;
      ct.separation = nc.separation;
      std::vector<Ref<Component>> receivers;
      // The list is copied as Refs because a callback may add or remove components on this object.
      for (auto& c : obj->components()) receivers.emplace_back(c.get());
      const Ref<Component>& selfRef = side == 0 ? nc.a : nc.b;
      const Ref<Component>& otherRef = side == 0 ? nc.b : nc.a;
      for (auto& r : receivers) {
        // Refs only from here on: a callback may have freed either side.
        if (!selfRef || !otherRef) break;
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (ct.isTrigger)
          c->OnTriggerEnter(ct);
        else
          c->OnCollisionStart(ct);
      }
    }
  }
}

// Draws interpolated bodies between their last two poses. Half a fixed step after the last one
// alpha is 0.5, midway between prevPos and curPos, so the picture trails the simulation by up to
// one step.
void PhysicsSystem::Tweens(float dt, float) {
  sinceStep_ += dt;
  float alpha = std::clamp(float(sinceStep_ / Time::kFixedStep), 0.f, 1.f);
  for (Rigidbody* b : impl_->bodies) {
    auto& s = *b->state;
    if (!b->interpolate || !s.body || b->isKinematic) continue;
    Transform& t = b->transform();
    if (t.version() != s.syncedVersion) continue;  // moved by code: that wins
    t.SetPosition(glm::mix(s.prevPos, s.curPos, alpha));
    t.SetRotation(glm::slerp(s.prevRot, s.curRot, alpha));
    // Without this, SyncMoved would take the blended pose for a move by code and put the body
    // there.
    s.syncedVersion = t.version();
  }
}

// The filter reads an object's layer only when a pair is formed, so the object's body and its
// colliders' own objects are put into the world again.
void PhysicsSystem::ObjectChanged(GameObject* obj) {
  auto& I = *impl_;
  for (Rigidbody* b : I.bodies)
    if (b->gameObject() == obj && b->state->body) I.Refilter(b->state->body.get());
  for (Collider* c : I.colliders)
    if (c->gameObject() == obj && c->state->object) I.Refilter(c->state->object.get());
}

void PhysicsSystem::ComponentDestroyed(Component* c) {
  if (auto* col = dynamic_cast<Collider*>(c)) Unregister(col);
  if (auto* b = dynamic_cast<Rigidbody*>(c)) Unregister(b);
  if (auto* j = dynamic_cast<Joint*>(c)) Unregister(j);
}

void PhysicsSystem::SceneUnloading(const std::string&) {
  auto& I = *impl_;
  for (Joint* j : I.joints) {
    I.TeardownJoint(j);
    j->state->framesSet = false;
  }
  for (Rigidbody* b : I.bodies) I.TeardownBody(b);
  for (Collider* c : I.colliders) I.TeardownCollider(c);
  I.MakeWorld();
  I.structureDirty = true;
  sinceStep_ = 0;
  steps_ = 0;
  rt_.ResetPhysicsClock();
}

// Registering twice does nothing. After an Unregister the collider gets a new serial and goes to
// the end of the order.
void PhysicsSystem::Register(Collider* c) {
  auto& I = *impl_;
  if (!c->state) c->state = std::make_unique<Collider::State>();
  if (c->state->sys == this && std::find(I.colliders.begin(), I.colliders.end(), c) != I.colliders.end()) return;
  c->state->sys = this;
  c->state->serial = I.nextSerial++;
  I.colliders.push_back(c);
  MarkDirty(c);
}

void PhysicsSystem::Unregister(Collider* c) {
  auto& I = *impl_;
  auto it = std::find(I.colliders.begin(), I.colliders.end(), c);
  if (it == I.colliders.end()) return;
  // Read before TeardownCollider, which clears partOf.
  Rigidbody* owner = c->state->partOf;
  I.TeardownCollider(c);
  I.ForgetPairsOf(c);
  I.colliders.erase(it);
  // These pairs are raw pointers; one left behind could later match a different collider at the
  // same address. An ignore setting therefore ends when either collider is unregistered.
  for (auto i = I.ignored.begin(); i != I.ignored.end();)
    i = (i->first == c || i->second == c) ? I.ignored.erase(i) : std::next(i);
  if (owner) MarkDirty(owner);
  c->state->sys = nullptr;
}

void PhysicsSystem::Register(Rigidbody* b) {
  auto& I = *impl_;
  if (!b->state) b->state = std::make_unique<Rigidbody::State>();
  if (std::find(I.bodies.begin(), I.bodies.end(), b) != I.bodies.end()) return;
  b->state->sys = this;
  b->state->serial = I.nextSerial++;
  I.bodies.push_back(b);
  MarkDirty(b);
  // Colliders below it now ride on it (or become its shape).
  for (Collider* c : I.colliders)
    for (Transform* t = &c->transform(); t; t = t->parent())
      if (t == &b->transform()) {
        MarkDirty(c);
        break;
      }
}

void PhysicsSystem::Unregister(Rigidbody* b) {
  auto& I = *impl_;
  auto it = std::find(I.bodies.begin(), I.bodies.end(), b);
  if (it == I.bodies.end()) return;
  // The teardown leaves the body's parts and riders without an object, so the next Rebuild makes
  // them static or lets them ride on a body further up.
  I.TeardownBody(b);
  I.bodies.erase(it);
  b->state->sys = nullptr;
  I.structureDirty = true;
}

void PhysicsSystem::Register(Joint* j) {
  auto& I = *impl_;
  if (!j->state) j->state = std::make_unique<Joint::State>();
  if (std::find(I.joints.begin(), I.joints.end(), j) != I.joints.end()) return;
  j->state->sys = this;
  I.joints.push_back(j);
  MarkDirty(j);
}

void PhysicsSystem::Unregister(Joint* j) {
  auto& I = *impl_;
  auto it = std::find(I.joints.begin(), I.joints.end(), j);
  if (it == I.joints.end()) return;
  I.TeardownJoint(j);
  I.joints.erase(it);
  j->state->sys = nullptr;
}

// Besides the body it is part of, the body on the same object is marked: a trigger that turns
// solid has no partOf yet, but that body must take it into its shape.
void PhysicsSystem::MarkDirty(Collider* c) {
  auto& I = *impl_;
  if (!c->state || c->state->sys != this) return;
  c->state->dirty = true;
  if (c->state->partOf) MarkDirty(c->state->partOf);
  if (auto* b = c->GetComponent<Rigidbody>())
    if (b->state && b->state->sys == this) MarkDirty(b);
  I.structureDirty = true;
}

void PhysicsSystem::MarkDirty(Rigidbody* b) {
  if (!b->state || b->state->sys != this) return;
  b->state->dirty = true;
  impl_->structureDirty = true;
}

void PhysicsSystem::MarkDirty(Joint* j) {
  if (!j->state || j->state->sys != this) return;
  j->state->dirty = true;
  impl_->structureDirty = true;
}

void PhysicsSystem::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  auto& I = *impl_;
  // Sync first, so that both colliders have their collision objects and can be filtered again
  // below.
  SyncTransforms();
  const Collider* x = a;
  const Collider* y = b;
  if (x > y) std::swap(x, y);
  if (ignore)
    I.ignored.insert({x, y});
  else
    I.ignored.erase({x, y});
  // Both objects re-enter the world, so a pair that is already touching is dropped or allowed
  // again at once.
  I.Refilter(I.ObjectOfCollider(a));
  I.Refilter(I.ObjectOfCollider(b));
}

bool PhysicsSystem::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  return impl_->IsIgnored(a, b);
}

// ---------------- queries ----------------

namespace {

bool Accepts(const ObjectInfo* info, Collider* c, uint32_t mask, TriggerInteraction triggers) {
  if (!c || c->destroyed()) return false;
  if (!(mask & (1u << c->gameObject()->layer()))) return false;
  if (triggers == TriggerInteraction::Ignore && c->isTrigger()) return false;
  return true;
}

// The body a collider is part of, otherwise the one it rides on; null for static colliders and
// controllers.
Rigidbody* BodyOfCollider(Collider* c) {
  if (!c->state) return nullptr;
  return c->state->partOf ? c->state->partOf : c->state->ridesOn;
}

// Gathers every accepted hit along a ray. The whole-object test comes first in needsCollision;
// single colliders are judged in addSingleResult.
struct RayCollector : btCollisionWorld::RayResultCallback {
  PhysicsSystem::Impl* impl;
  btVector3 from, to;
  float length;
  uint32_t mask;
  TriggerInteraction triggers;
  std::vector<RaycastHit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info) return false;
    if (!(mask & (1u << ObjectOf(info)->layer()))) return false;
    // Only objects with a collider of their own can be triggers, since BuildBody leaves triggers
    // out of bodies.
    if (!info->isBody && triggers == TriggerInteraction::Ignore && info->collider->isTrigger()) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound Bullet hands the child index over in m_triangleIndex; -1 makes ColliderAt
    // take the first part.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = impl->ColliderAt(r.m_collisionObject, index);
    auto* info = static_cast<const ObjectInfo*>(r.m_collisionObject->getUserPointer());
    // Returning the unchanged fraction leaves the ray at full length, so colliders behind this one
    // are still tested.
    if (!Accepts(info, c, mask, triggers)) return m_closestHitFraction;
    if (c->ContainsPoint(FromBt(from))) return m_closestHitFraction;  // rays leave the collider they start in
    RaycastHit h;
    h.collider = c;
    h.rigidbody = BodyOfCollider(c);
    h.gameObject = c->gameObject();
    h.point = FromBt(from.lerp(to, r.m_hitFraction));
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = glm::normalize(FromBt(n));
    h.distance = r.m_hitFraction * length;
    hits.push_back(h);
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
};

// Keeps the closest accepted hit of a moving shape. The filter judges whole objects before the
// exact test, accept judges the single collider and the surface normal.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  PhysicsSystem::Impl* impl;
  std::function<bool(const ObjectInfo*)> filter;
  std::function<bool(Collider*, const btVector3& normal)> accept;
  Collider* best = nullptr;
  btVector3 point, normal;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    return info && filter(info);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = impl->ColliderAt(r.m_hitCollisionObject, index);
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A rejected hit does not shorten the sweep, so something further along can still be found.
    if (!c || !accept(c, n)) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      best = c;
      point = r.m_hitPointLocal;
      normal = n;
    }
    return m_closestHitFraction;
  }
};

// A vector of almost no length gives zero and not a division by zero; callers test for that.
Vec3 SafeDir(const Vec3& d) {
  float l = glm::length(d);
  return l > 1e-12f ? d / l : Vec3(0);
}

}  // namespace

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                  uint32_t layerMask, TriggerInteraction triggers) {
  SyncTransforms();
  Vec3 dir = SafeDir(direction);
  // The negated comparison also turns away a NaN distance. An infinite one passes and is cut to
  // 1e5 below.
  if (dir == Vec3(0) || !(maxDistance > 0)) return {};
  float len = std::min(maxDistance, 1e5f);
  RayCollector cb;
  cb.impl = impl_.get();
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * len);
  cb.length = len;
  cb.mask = layerMask;
  cb.triggers = triggers;
  impl_->world->rayTest(cb.from, cb.to, cb);
  // Hits at equal distance are ordered by serial, so the result does not depend on the order in
  // which Bullet visits objects.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->state->serial < b.collider->state->serial;
  });
  return cb.hits;
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                            uint32_t layerMask, TriggerInteraction triggers) {
  // Goes through the full sorted list, so it agrees with RaycastAll on the first hit. On a miss
  // hit is left untouched.
  auto hits = RaycastAll(origin, direction, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                    TriggerInteraction triggers) {
  SyncTransforms();
  std::vector<Collider*> out;
  // Rejects negative and NaN radii. Radius 0 is valid and finds the colliders that contain the
  // point, as DistanceTo is 0 inside.
  if (!(radius >= 0)) return out;
  struct Cb : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> objs;
    bool process(const btBroadphaseProxy* p) override {
      objs.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
      return true;
    }
  } cb;
  btVector3 r(radius, radius, radius);
  // The box test only gathers candidates; the distance test below then decides for each collider
  // of a compound separately.
  impl_->broadphase->aabbTest(ToBt(center) - r, ToBt(center) + r, cb);
  std::vector<Collider*> cols;
  for (btCollisionObject* o : cb.objs) {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info) continue;
    CollidersOf(info, cols);
    for (Collider* c : cols)
      if (Accepts(info, c, layerMask, triggers) && c->DistanceTo(center) <= radius) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->state->serial < b->state->serial; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Common part of SphereCast and CapsuleCast, which sync before calling it. Colliders that already
// touch the shape at its start are left out through startsInside, much as rays skip the collider
// they start in.
static bool ShapeCast(PhysicsSystem::Impl& I, btConvexShape& shape, const btQuaternion& rot, const Vec3& origin,
                      const Vec3& direction, float maxDistance, uint32_t mask, TriggerInteraction triggers,
                      std::function<bool(Collider*)> startsInside, RaycastHit* hit) {
  Vec3 dir = SafeDir(direction);
  if (dir == Vec3(0) || !(maxDistance > 0)) return false;
  float len = std::min(maxDistance, 1e4f);
  SweepCollector cb;
  cb.impl = &I;
  cb.filter = [&](const ObjectInfo* info) {
    if (!(mask & (1u << ObjectOf(info)->layer()))) return false;
    return info->isBody || triggers == TriggerInteraction::Collide || !info->collider->isTrigger();
  };
  cb.accept = [&](Collider* c, const btVector3&) {
    auto* info = c->state->object ? &c->state->info : nullptr;
    return Accepts(info, c, mask, triggers) && !startsInside(c);
  };
  btTransform from(rot, ToBt(origin)), to(rot, ToBt(origin + dir * len));
  I.world->convexSweepTest(&shape, from, to, cb, 0.f);
  if (!cb.best) return false;
  if (hit) {
    hit->collider = cb.best;
    hit->rigidbody = BodyOfCollider(cb.best);
    hit->gameObject = cb.best->gameObject();
    hit->point = FromBt(cb.point);
    hit->normal = SafeDir(FromBt(cb.normal));
    // The fraction is relative to the capped length: 0.25 of a 10 unit cast is a distance of 2.5.
    hit->distance = cb.m_closestHitFraction * len;
  }
  return true;
}

bool PhysicsSystem::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                               float maxDistance, uint32_t layerMask, TriggerInteraction triggers) {
  SyncTransforms();
  btSphereShape sphere(std::max(radius, 1e-4f));
  return ShapeCast(*impl_, sphere, btQuaternion::getIdentity(), origin, direction, maxDistance, layerMask, triggers,
                   [&](Collider* c) { return c->DistanceTo(origin) <= radius; }, hit);
}

bool PhysicsSystem::CapsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction,
                                RaycastHit* hit, float maxDistance, uint32_t layerMask, TriggerInteraction triggers) {
  SyncTransforms();
  Vec3 axis = p2 - p1;
  float h = glm::length(axis);
  // Bullet's capsule height runs between the cap centres, which are p1 and p2, and lies along y,
  // so it is turned onto the axis below. With p1 equal to p2 the height is 0, the shape is a
  // sphere and no rotation is computed.
  btCapsuleShape capsule(std::max(radius, 1e-4f), h);
  Quat rot = h > 1e-6f ? glm::rotation(Vec3(0, 1, 0), axis / h) : Quat(1, 0, 0, 0);
  Vec3 mid = (p1 + p2) * 0.5f;
  auto inside = [&](Collider* c) {
    // Measures from five evenly spaced points on the axis, both ends included.
    for (int i = 0; i <= 4; ++i)
      if (c->DistanceTo(p1 + axis * (i / 4.f)) <= radius) return true;
    return false;
  };
  return ShapeCast(*impl_, capsule, ToBt(rot), mid, direction, maxDistance, layerMask, triggers, inside, hit);
}

// Sweeps the controller's upright capsule from its centre position along motion and reports the
// first obstacle. Unlike the other queries it does not sync, so it sees the world as last pushed.
// The output arguments are written only on a hit.
bool PhysicsSystem::SweepController(CharacterController* cc, const Vec3& from, const Vec3& motion, float& fraction,
                                    Vec3& point, Vec3& normal, Collider*& hitCollider) {
  auto& I = *impl_;
  float len = glm::length(motion);
  if (len < 1e-7f) return false;
  float r = std::max(cc->radius, 1e-3f);
  // The controller's height includes the caps: height 2 and radius 0.5 leave a core of 1. A height
  // below twice the radius gives a sphere.
  btCapsuleShape capsule(r, std::max(cc->height - 2 * r, 0.f));
  int layer = cc->gameObject()->layer();
  SweepCollector cb;
  cb.impl = &I;
  cb.filter = [&](const ObjectInfo* info) {
    if (info->controller && info->collider == cc) return false;
    if (IsTriggerObject(info)) return false;
    if (info->body && !info->isBody) return false;  // riders touch nothing
    if (!(Layers::CollisionMask(layer) & (1u << ObjectOf(info)->layer()))) return false;
    return true;
  };
  btVector3 m = ToBt(motion);
  // Rejecting surfaces the motion leaves or runs along, where the dot product is not negative,
  // lets a controller in contact with a wall slide on or step away.
  cb.accept = [&](Collider* c, const btVector3& n) {
    if (c == cc || I.IsIgnored(c, cc)) return false;
    return n.dot(m) < 0;  // surfaces it moves away from do not stop it
  };
  btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(from + motion));
  I.world->convexSweepTest(&capsule, a, b, cb, 0.f);
  if (!cb.best) return false;
  fraction = cb.m_closestHitFraction;
  point = FromBt(cb.point);
  normal = SafeDir(FromBt(cb.normal));
  hitCollider = cb.best;
  return true;
}

// ---------------- debug lines ----------------

namespace {
// Collects Bullet's debug drawing as lines in the colour set by the caller; the colours that
// Bullet passes are ignored.
struct LineSink : btIDebugDraw {
  std::vector<DebugLine>* out;
  Color color;
  void drawLine(const btVector3& a, const btVector3& b, const btVector3&) override {
    out->push_back({FromBt(a), FromBt(b), color});
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char* w) override { Log::Warn(std::string("bullet: ") + w); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int) override {}
  // The two constraint flags are needed for debugDrawConstraint to draw joints and their limits.
  int getDebugMode() const override { return DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits; }
};
}  // namespace

std::vector<DebugLine> PhysicsSystem::DebugLines() {
  SyncTransforms();
  auto& I = *impl_;
  std::vector<DebugLine> out;
  LineSink sink;
  sink.out = &out;
  I.world->setDebugDrawer(&sink);
  const Color kStatic{0.2f, 0.9f, 0.3f}, kMoving{1, 0.85f, 0.2f}, kAsleep{0.55f, 0.55f, 0.55f},
      kTrigger{0.95f, 0.3f, 0.9f}, kJoint{0.4f, 0.75f, 1};
  for (Rigidbody* b : I.bodies) {
    auto& s = *b->state;
    // A body without parts has only the placeholder sphere, which is not shown.
    if (!s.body || s.parts.empty()) continue;
    sink.color = s.body->isActive() || b->isKinematic ? kMoving : kAsleep;
    I.world->debugDrawObject(s.body->getWorldTransform(), s.body->getCollisionShape(), btVector3(0, 0, 0));
  }
  for (Collider* c : I.colliders) {
    auto& s = *c->state;
    if (!s.object) continue;
    sink.color = c->isTrigger() ? kTrigger : (s.ridesOn || s.info.controller ? kMoving : kStatic);
    I.world->debugDrawObject(s.object->getWorldTransform(), s.object->getCollisionShape(), btVector3(0, 0, 0));
  }
  sink.color = kJoint;
  for (Joint* j : I.joints)
    if (j->state->constraint) I.world->debugDrawConstraint(j->state->constraint.get());
  // The sink is a local object, so the world must let go of it before this returns.
  I.world->setDebugDrawer(nullptr);
  return out;
}

// ---------------- the static front ----------------

PhysicsSystem* Physics::system() {
  // Looks the system up at each call, so the static front follows whichever runtime is current.
  // Without a system it logs an error, and the calls below return false or an empty list.
  PhysicsSystem* s = PhysicsSystem::Of(Runtime::Current());
  if (!s) Log::Error("Physics: no physics system in this runtime; the query finds nothing");
  return s;
}

bool Physics::Raycast(const Vec3& o, const Vec3& d, RaycastHit* hit, float maxDistance, uint32_t mask,
                      TriggerInteraction t) {
  auto* s = system();
  return s && s->Raycast(o, d, hit, maxDistance, mask, t);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& o, const Vec3& d, float maxDistance, uint32_t mask,
                                            TriggerInteraction t) {
  auto* s = system();
  return s ? s->RaycastAll(o, d, maxDistance, mask, t) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, uint32_t mask, TriggerInteraction t) {
  auto* s = system();
  return s ? s->OverlapSphere(c, r, mask, t) : std::vector<Collider*>{};
}

bool Physics::SphereCast(const Vec3& o, float r, const Vec3& d, RaycastHit* hit, float maxDistance, uint32_t mask,
                         TriggerInteraction t) {
  auto* s = system();
  return s && s->SphereCast(o, r, d, hit, maxDistance, mask, t);
}

bool Physics::CapsuleCast(const Vec3& p1, const Vec3& p2, float r, const Vec3& d, RaycastHit* hit,
                          float maxDistance, uint32_t mask, TriggerInteraction t) {
  auto* s = system();
  return s && s->CapsuleCast(p1, p2, r, d, hit, maxDistance, mask, t);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (auto* s = system()) s->IgnoreCollision(a, b, ignore);
}

}  // namespace engine
