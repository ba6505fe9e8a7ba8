#include "engine/physics/components.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/state.h"

namespace engine {

namespace {
PhysicsSystem* SystemFor(Component* c, bool warn) {
  PhysicsSystem* s = PhysicsSystem::Of(c->runtime());
  if (!s && warn) {
    // The flag is shared by all components, so only the first one without a system logs and the
    // rest stay quiet.
    static bool warned = false;
    if (!warned) Log::Warn(c->typeName() + " on " + c->name() + ": the runtime has no physics system; it does nothing");
    warned = true;
  }
  return s;
}

// Mirrored scales count by their size and a flat axis gets a tiny extent: (-2, 0, 1) becomes (2,
// 0.0001, 1). This keeps the shapes from collapsing to zero thickness.
Vec3 SafeScale(const Transform& t) { return glm::max(glm::abs(t.lossyScale()), Vec3(1e-4f)); }
}  // namespace

// ---------------- colliders ----------------

Collider::Collider() = default;
Collider::~Collider() {
  // Covers deletion while still registered, so that the system is not left with a pointer to a
  // dead component.
  if (state && state->sys) state->sys->Unregister(this);
}
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  if (state && state->sys) state->sys->Unregister(this);
}
Joint::Joint() = default;
Joint::~Joint() {
  if (state && state->sys) state->sys->Unregister(this);
}

void Collider::OnEnable() {
  if (auto* s = SystemFor(this, true)) s->Register(this);
}
void Collider::OnDisable() {
  if (state && state->sys) state->sys->Unregister(this);
}
void Collider::OnDestroy() { OnDisable(); }

void Collider::SetIsTrigger(bool t) {
  if (t == isTrigger_) return;
  isTrigger_ = t;
  Refresh();
}

void Collider::Refresh() {
  if (state && state->sys) state->sys->MarkDirty(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!state) return nullptr;
  // partOf takes precedence over ridesOn; the result is null when neither is set.
  return state->partOf ? state->partOf : state->ridesOn;
}

// Expects a non-negative scale, such as SafeScale() gives. A sphere takes the largest axis because
// it cannot be stretched unevenly.
Collider::Dims Collider::ScaledDims(const Vec3& scale) const {
  Dims d;
  if (auto* b = dynamic_cast<const BoxCollider*>(this)) {
    d.half = glm::max(glm::abs(b->size) * scale * 0.5f, Vec3(1e-4f));
  } else if (auto* s = dynamic_cast<const SphereCollider*>(this)) {
    d.radius = std::max(std::abs(s->radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
  } else {
    float r = 0.5f, h = 2;
    int axis = 1;
    if (auto* c = dynamic_cast<const CapsuleCollider*>(this)) {
      r = c->radius, h = c->height, axis = std::clamp(c->direction, 0, 2);
    } else if (auto* cc = dynamic_cast<const CharacterController*>(this)) {
      r = cc->radius, h = cc->height;
    }
    // A capsule stays round, so the larger of the two scales across its axis sets the radius.
    float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z)
                                                                      : std::max(scale.x, scale.y);
    d.radius = std::max(std::abs(r) * across, 1e-4f);
    // height includes both caps, so the radius comes off each half. Radius 0.5 and height 2 at
    // scale (1, 2, 1) give 2 - 0.5 = 1.5. A capsule shorter than its diameter becomes a sphere
    // with segment 0.
    d.halfSegment = std::max(std::abs(h) * scale[axis] * 0.5f - d.radius, 0.f);
    d.axis = axis;
  }
  return d;
}

std::unique_ptr<btCollisionShape> Collider::MakeShape(const Vec3& scale) const {
  Dims d = ScaledDims(scale);
  switch (shapeKind()) {
    case Shape::Box:
      return std::make_unique<btBoxShape>(ToBt(d.half));
    case Shape::Sphere:
      return std::make_unique<btSphereShape>(d.radius);
    case Shape::Capsule:
      // Bullet's capsule height is the distance between the cap centers, not the total height,
      // hence twice halfSegment.
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.halfSegment);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.halfSegment);
      return std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfSegment);
  }
  return nullptr;
}

// Prefers the collider's own Bullet object, then the body it is part of with the scaled center as
// offset, and last the scene transform, so it also answers for a collider that is not registered.
btTransform ColliderWorldPose(const Collider* c) {
  if (c->state) {
    auto& s = *c->state;
    if (s.object) return s.object->getWorldTransform();
    if (s.partOf && s.partOf->state && s.partOf->state->body)
      return s.partOf->state->body->getWorldTransform() *
             btTransform(btQuaternion::getIdentity(), ToBt(c->center * SafeScale(c->transform())));
  }
  const Transform& t = c->transform();
  // The controller's capsule stays upright however its object is turned.
  Quat q = dynamic_cast<const CharacterController*>(c) ? Quat(1, 0, 0, 0) : t.rotation();
  return ToBt(t.position() + t.rotation() * (c->center * SafeScale(t)), q);
}

// The pose has no scale, so a distance measured in local space is also the world distance. Points
// inside the shape give 0.
float Collider::DistanceTo(const Vec3& p) const {
  btTransform pose = ColliderWorldPose(this);
  Vec3 local = FromBt(pose.invXform(ToBt(p)));
  Dims d = ScaledDims(SafeScale(transform()));
  switch (shapeKind()) {
    case Shape::Box: {
      // Clamping finds the nearest point of the box: with half extents of 1, the point (3, 0, 0)
      // clamps to (1, 0, 0) and is 2 away.
      Vec3 q = glm::clamp(local, -d.half, d.half);
      return glm::length(local - q);
    }
    case Shape::Sphere:
      return std::max(glm::length(local) - d.radius, 0.f);
    case Shape::Capsule: {
      Vec3 q(0);
      // The nearest point on the capsule's inner segment; taking off the radius then gives the
      // distance to its surface.
      q[d.axis] = std::clamp(local[d.axis], -d.halfSegment, d.halfSegment);
      return std::max(glm::length(local - q) - d.radius, 0.f);
    }
  }
  return 1e30f;
}

bool Collider::ContainsPoint(const Vec3& p) const { return DistanceTo(p) <= 0.f; }

void Collider::Bounds(Vec3& min, Vec3& max) const {
  btVector3 a, b;
  if (state && state->shape) {
    state->shape->getAabb(ColliderWorldPose(this), a, b);
  } else {
    // Without a built shape a temporary one is made for this query alone.
    auto shape = MakeShape(SafeScale(transform()));
    shape->getAabb(ColliderWorldPose(this), a, b);
  }
  min = FromBt(a);
  max = FromBt(b);
}

// ---------------- rigid body ----------------

namespace {
// Null while there is no state or no body yet. Callers use this to choose between acting on Bullet
// and storing the value for later.
btRigidBody* Built(const Rigidbody* b) {
  if (!b->state || !b->state->body) return nullptr;
  return b->state->body.get();
}
}  // namespace

void Rigidbody::OnEnable() {
  // Existing state is reused, so a velocity stored before enabling is not lost here.
  if (!state) state = std::make_unique<State>();
  if (auto* s = SystemFor(this, true)) s->Register(this);
}
void Rigidbody::OnDisable() {
  if (state && state->sys) state->sys->Unregister(this);
}
void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::Refresh() {
  if (state && state->sys) state->sys->MarkDirty(this);
}
void Rigidbody::SetKinematic(bool k) {
  if (k == isKinematic) return;
  isKinematic = k;
  Refresh();
}
void Rigidbody::SetUseGravity(bool g) {
  if (g == useGravity) return;
  useGravity = g;
  if (auto* rb = Built(this)) {
    // Both the flag and the body's own gravity must change: the flag keeps the world from
    // assigning its gravity to the body, but does not remove what was assigned earlier. The
    // sleeping body is then woken so that it reacts.
    if (g) {
      rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(ToBt(state->sys->gravity()));
    } else {
      rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(btVector3(0, 0, 0));
    }
    rb->activate(true);
  }
}
void Rigidbody::SetConstraints(int c) {
  constraints = c;
  if (auto* rb = Built(this)) {
    rb->setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    rb->setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // The factors only filter later forces and impulses, so motion already present along a frozen
    // axis has to be removed by hand. Freezing y alone gives a linear factor of (1, 0, 1) and
    // clears the y speed.
    rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
    rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
  }
}
void Rigidbody::SetMass(float m) {
  mass = m;
  // A kinematic body only remembers the mass, as Bullet gives such bodies none. For the others a
  // minimum applies, because Bullet treats a mass of 0 as immovable, and the inertia must be
  // recomputed from the shape to match.
  if (auto* rb = Built(this); rb && !isKinematic) {
    float mm = std::max(m, 1e-4f);
    btVector3 inertia(0, 0, 0);
    rb->getCollisionShape()->calculateLocalInertia(mm, inertia);
    rb->setMassProps(mm, inertia);
    rb->updateInertiaTensor();
  }
}

Vec3 Rigidbody::velocity() const {
  if (auto* rb = Built(this)) return FromBt(rb->getLinearVelocity());
  return state ? state->savedVelocity : Vec3(0);
}
void Rigidbody::SetVelocity(const Vec3& v) {
  if (!state) state = std::make_unique<State>();
  if (auto* rb = Built(this)) {
    // A built kinematic body ignores velocities; without a body the value is stored either way.
    if (isKinematic) return;
    rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
    rb->activate(true);
  } else {
    state->savedVelocity = v;
  }
}
Vec3 Rigidbody::angularVelocity() const {
  if (auto* rb = Built(this)) return FromBt(rb->getAngularVelocity());
  return state ? state->savedAngular : Vec3(0);
}
void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!state) state = std::make_unique<State>();
  if (auto* rb = Built(this)) {
    if (isKinematic) return;
    rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
    rb->activate(true);
  } else {
    state->savedAngular = w;
  }
}

// Force and Acceleration go to Bullet's force accumulator, or to pendingForce without a body,
// while Impulse and VelocityChange alter the velocity at once. With mass 2, an Acceleration of 10
// becomes a force of 20 and an Impulse of 10 adds a speed of 5.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (isKinematic) return;
  if (!state) state = std::make_unique<State>();
  float m = std::max(mass, 1e-4f);
  btRigidBody* rb = Built(this);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      Vec3 force = mode == ForceMode::Force ? f : f * m;
      if (rb)
        rb->applyCentralForce(ToBt(force));
      else
        state->pendingForce += force;
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
      // Going through SetVelocity() applies the frozen axes and also handles the case without a
      // body.
      SetVelocity(velocity() + dv);
      break;
    }
  }
  if (rb) rb->activate(true);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (isKinematic) return;
  if (!state) state = std::make_unique<State>();
  btRigidBody* rb = Built(this);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      if (!rb) {
        state->pendingTorque += t;
        return;
      }
      btVector3 torque = ToBt(t);
      if (mode == ForceMode::Acceleration) {
        // Scale by the inertia so the angular acceleration is t.
        btVector3 invI = rb->getInvInertiaDiagLocal();
        // The inverse inertia is given along the body's own axes, so the torque is turned into
        // that frame, scaled and turned back. The transpose serves as the inverse of a rotation.
        btMatrix3x3 basis = rb->getWorldTransform().getBasis();
        btVector3 local = basis.transpose() * torque;
        // Dividing by the inverse inertia multiplies by the inertia: 3 with an inverse of 0.5
        // gives 6. An axis with an inverse of 0 cannot turn and gets no torque, which also avoids
        // the division.
        for (int i = 0; i < 3; ++i) local[i] = invI[i] > 0 ? local[i] / invI[i] : 0;
        torque = basis * local;
      }
      rb->applyTorque(torque);
      rb->activate(true);
      break;
    }
    case ForceMode::Impulse:
      if (rb) {
        rb->applyTorqueImpulse(ToBt(t));
        rb->activate(true);
      }
      break;
    case ForceMode::VelocityChange:
      SetAngularVelocity(angularVelocity() + t);
      break;
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
  AddForce(f, mode);
  // The lever arm starts at the body's origin, so a push aimed straight through it adds no turn.
  // An arm of (1, 0, 0) with a force of (0, 0, 2) gives a torque of (0, -2, 0).
  Vec3 arm = worldPoint - position();
  AddTorque(glm::cross(arm, f), mode == ForceMode::VelocityChange ? ForceMode::Impulse : mode);
}

// With a body, this only records the target and position() still reports the old place on return.
// Without one the transform moves immediately.
void Rigidbody::MovePosition(const Vec3& p) {
  if (!state) state = std::make_unique<State>();
  state->pendingPos = true;
  state->targetPos = p;
  if (!Built(this)) transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
  if (!state) state = std::make_unique<State>();
  state->pendingRot = true;
  state->targetRot = q;
  if (!Built(this)) transform().SetRotation(q);
}
// The simulated pose wins over the scene transform whenever a body exists.
Vec3 Rigidbody::position() const {
  if (auto* rb = Built(this)) return FromBt(rb->getWorldTransform().getOrigin());
  return transform().position();
}
Quat Rigidbody::rotation() const {
  if (auto* rb = Built(this)) return FromBt(rb->getWorldTransform().getRotation());
  return transform().rotation();
}
void Rigidbody::Sleep() {
  if (!state) state = std::make_unique<State>();
  // Kept in the state so that IsSleeping() can answer without a body and WakeUp() can cancel the
  // request.
  state->wantSleep = true;
  if (auto* rb = Built(this); rb && !isKinematic) {
    // Velocities are cleared first, otherwise the body would carry on with its old motion when
    // woken.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (!state) state = std::make_unique<State>();
  state->wantSleep = false;
  if (auto* rb = Built(this)) rb->activate(true);
}
bool Rigidbody::IsSleeping() const {
  if (auto* rb = Built(this)) return !isKinematic && rb->getActivationState() == ISLAND_SLEEPING;
  return state && state->wantSleep;
}

// ---------------- joints ----------------

void Joint::OnEnable() {
  if (auto* s = SystemFor(this, true)) s->Register(this);
}
void Joint::OnDisable() {
  if (state && state->sys) state->sys->Unregister(this);
}
void Joint::OnDestroy() { OnDisable(); }

void Joint::SetConnectedBody(Rigidbody* b) {
  connectedBody.reset(b);
  if (!state) return;
  // The stored frames belong to the previous partner, so they are invalidated before the joint is
  // marked dirty.
  state->framesSet = false;
  state->framesFor = nullptr;
  if (state->sys) state->sys->MarkDirty(this);
}

bool Joint::connected() const { return state && state->constraint; }

// Returns a newly allocated constraint that the caller has to own; the same goes for FixedJoint.
btTypedConstraint* CharacterJoint::Build(btRigidBody& a, btRigidBody* b, const Mat4& frameA, const Mat4& frameB) {
  btConeTwistConstraint* c = b ? new btConeTwistConstraint(a, *b, ToBt(frameA), ToBt(frameB))
                               : new btConeTwistConstraint(a, ToBt(frameA));
  if (!b) {
    // Tied to the world: the world frame is where frameB puts it.
    c->setFrames(ToBt(frameA), ToBt(frameB));
  }
  // The cone-twist constraint has a single twist span for both directions, so the wider limit is
  // used: -20 and 70 allow 70 degrees either way.
  float twist = std::max(std::abs(lowTwistLimit), std::abs(highTwistLimit));
  c->setLimit(std::abs(swing2Limit) * kDeg2Rad, std::abs(swing1Limit) * kDeg2Rad, twist * kDeg2Rad);
  // The world's error correction (0.2 a step) lets swinging chains stretch;
  // the anchor is corrected harder.
  for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_ERP, 0.8f, axis);
  return c;
}

btTypedConstraint* FixedJoint::Build(btRigidBody& a, btRigidBody* b, const Mat4& frameA, const Mat4& frameB) {
  if (!b) {
    // btFixedConstraint needs two bodies; a six-dof with every axis locked ties one to the world.
    // This constructor makes the world its first body, so the frames swap.
    auto* c = new btGeneric6DofConstraint(a, ToBt(frameA), true);
    c->setFrames(ToBt(frameB), ToBt(frameA));
    // Equal lower and upper limits lock an axis in this constraint, whereas a lower limit above
    // the upper one would free it.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    c->setAngularLowerLimit(btVector3(0, 0, 0));
    c->setAngularUpperLimit(btVector3(0, 0, 0));
    return c;
  }
  return new btFixedConstraint(a, *b, ToBt(frameA), ToBt(frameB));
}

// ---------------- character controller ----------------

int CharacterController::SimpleMove(const Vec3& speed) {
  float dt = runtime() ? runtime()->time.deltaTime : Time::kFixedStep;
  return Move(speed * dt);
}

// Moves the capsule horizontally, then vertically, sliding along what it meets, and returns the
// sides that were touched. Hits are collected on the way and delivered only once the transform has
// its final position.
int CharacterController::Move(const Vec3& motion) {
  hits_.clear();
  flags_ = kCollidedNone;
  Transform& t = transform();
  Vec3 start = t.position();
  PhysicsSystem* sys = state ? state->sys : nullptr;
  float dt = runtime() ? runtime()->time.deltaTime : 0.f;
  // Without a physics system the motion is applied in full with no collision, and no contact is
  // reported.
  if (!sys) {
    t.SetPosition(start + motion);
    return flags_;
  }
  // Tiny motions are ignored: the velocity drops to zero, but grounded_ keeps the answer of the
  // last real move.
  if (glm::length(motion) < minMoveDistance) {
    velocity_ = Vec3(0);
    return flags_;
  }
  sys->SyncTransforms();
  // Slopes are compared by the normal's y, which is the cosine of the incline. A limit of 45
  // degrees gives 0.707, so a 30 degree slope (0.866) is walkable and a 60 degree one (0.5) is
  // not.
  const float cosSlope = std::cos(std::clamp(slopeLimit, 0.f, 90.f) * kDeg2Rad);
  const float skin = std::max(skinWidth, 1e-4f);
  bool grounded = false;
  // The sweeps work on the capsule's center; the offset is taken off again before the transform is
  // set.
  Vec3 c = start + center;

  auto record = [&](Collider* col, const Vec3& p, const Vec3& n, const Vec3& dir, float len) {
    // Flags add up over the whole move, so walking along a floor into a wall reports both. A
    // ceiling needs a normal within about 45 degrees of straight down; everything between counts
    // as a side.
    if (n.y >= cosSlope) {
      flags_ |= kCollidedBelow;
      grounded = true;
    } else if (n.y <= -0.7f) {
      flags_ |= kCollidedAbove;
    } else {
      flags_ |= kCollidedSides;
    }
    ControllerColliderHit h;
    h.controller = this;
    h.collider = col;
    h.gameObject = col->gameObject();
    h.point = p;
    h.normal = n;
    h.moveDirection = dir;
    h.moveLength = len;
    hits_.push_back(h);
  };
  // Moves as far as it can; returns the distance covered.
  auto sweepTo = [&](Vec3& pos, const Vec3& m, Collider** hitCol, Vec3* hitP, Vec3* hitN) -> bool {
    float f;
    Vec3 p, n;
    Collider* col = nullptr;
    float len = glm::length(m);
    if (len < 1e-6f) return false;
    // True means something was hit. A free path takes the whole motion and gives false, leaving
    // the hit outputs untouched.
    if (!sys->SweepController(this, pos, m, f, p, n, col)) {
      pos += m;
      return false;
    }
    // Stops one skin short of the surface so that the next sweep does not begin in contact. A hit
    // at half of a 1 unit motion with skin 0.08 advances 0.42, and the clamp prevents moving
    // backwards.
    pos += m / len * std::max(f * len - skin, 0.f);
    if (hitCol) *hitCol = col;
    if (hitP) *hitP = p;
    if (hitN) *hitN = n;
    return true;
  };

  // Each pass moves up to an obstacle and redirects what is left along it. The limit of four
  // passes ends the back and forth in tight corners, where any motion still left is dropped.
  auto slide = [&](Vec3 remaining, bool horizontal) {
    bool stepped = false;
    for (int iter = 0; iter < 4; ++iter) {
      float len = glm::length(remaining);
      if (len < 1e-6f) break;
      Vec3 dir = remaining / len;
      Vec3 before = c;
      Collider* col = nullptr;
      Vec3 p, n;
      if (!sweepTo(c, remaining, &col, &p, &n)) break;
      float moved = glm::length(c - before);
      record(col, p, n, dir, len);
      Vec3 rest = remaining - dir * moved;
      if (horizontal && n.y < cosSlope && stepOffset > 0 && !stepped) {
        // Try to step over it: up, across, down onto walkable ground.
        Vec3 up = c;
        sweepTo(up, Vec3(0, stepOffset, 0), nullptr, nullptr, nullptr);
        // A low ceiling can cut the lift short, so the height really gained is used from here on.
        float rise = up.y - c.y;
        Vec3 across = up;
        Vec3 flat(rest.x, 0, rest.z);
        sweepTo(across, flat, nullptr, nullptr, nullptr);
        // Demands some progress at the raised height, at least half the remaining way or two
        // skins, whichever is less. A wall taller than the step fails this and is handled by
        // sliding.
        if (rise > skin && glm::length(across - up) > std::min(glm::length(flat) * 0.5f, skin * 2)) {
          // The downward sweep goes two skins beyond the rise, reaching just below the starting
          // height. The step is taken only if the capsule ends more than a skin higher than it
          // began, so landing back on the same floor does not count.
          Vec3 down = across;
          Collider* g = nullptr;
          Vec3 gp, gn;
          // Landing on the edge counts: the next moves roll the capsule onto the top.
          if (sweepTo(down, Vec3(0, -(rise + skin * 2), 0), &g, &gp, &gn) && gn.y > 0.1f && down.y > c.y + skin) {
            c = down;
            stepped = true;
            // The landing is recorded like other hits, so it grounds the controller only if its
            // normal is walkable; a sharp edge counts as a side.
            record(g, gp, gn, Vec3(0, -1, 0), rise);
            break;
          }
        }
      }
      if (!horizontal && n.y >= cosSlope) break;  // landed: no sliding down walkable slopes
      // Removes the part of the motion that points into the surface. Moving (1, 0, 0) against the
      // normal (-0.707, 0, 0.707) leaves (0.5, 0, 0.5). On a walkable slope the upward part stays,
      // which is how the controller climbs.
      rest -= n * glm::dot(rest, n);
      if (horizontal && n.y < cosSlope && rest.y > 0) rest.y = 0;  // too steep to climb
      remaining = rest;
    }
  };

  Vec3 vertical(0, motion.y, 0);
  // The vertical part comes second so that it settles the controller at the place the horizontal
  // part reached, including after a step or a climb.
  slide(Vec3(motion.x, 0, motion.z), true);
  slide(vertical, false);
  grounded_ = grounded;
  Vec3 end = c - center;
  t.SetPosition(end);
  // Uses the distance really covered, not the requested one, so pushing against a wall reads as
  // nearly no speed.
  velocity_ = dt > 0 ? (end - start) / dt : Vec3(0);

  // Weak references are collected before the first callback, because a handler may add components
  // and reallocate the list, or destroy one that is still waiting.
  std::vector<Ref<Component>> receivers;
  if (!hits_.empty())
    for (auto& comp : gameObject()->components()) receivers.emplace_back(comp.get());
  // Copies: a handler may destroy this controller.
  auto hits = hits_;
  // Past this point only locals may be used, as a handler can delete this controller during the
  // loop.
  int flags = flags_;
  for (const auto& h : hits)
    for (auto& r : receivers) {
      // Looked up again for each hit, since an earlier handler may have destroyed or disabled the
      // receiver.
      Component* comp = r.get();
      if (!comp || !comp->isActiveAndEnabled()) continue;
      if (auto* handler = dynamic_cast<ControllerHitHandler*>(comp)) handler->OnControllerColliderHit(h);
    }
  return flags;
}

// ---------------- reflection ----------------

ENGINE_REGISTER(Collider, "Collider") {
  t.Field("center", &Collider::center).Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
}
ENGINE_REGISTER_DERIVED(BoxCollider, "BoxCollider", Collider) { t.Field("size", &BoxCollider::size); }
ENGINE_REGISTER_DERIVED(SphereCollider, "SphereCollider", Collider) { t.Field("radius", &SphereCollider::radius); }
ENGINE_REGISTER_DERIVED(CapsuleCollider, "CapsuleCollider", Collider) {
  t.Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}
ENGINE_REGISTER(Rigidbody, "Rigidbody") {
  t.Property("mass", [](const Rigidbody* b) { return b->mass; }, &Rigidbody::SetMass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Property("useGravity", [](const Rigidbody* b) { return b->useGravity; }, &Rigidbody::SetUseGravity)
      .Property("isKinematic", [](const Rigidbody* b) { return b->isKinematic; }, &Rigidbody::SetKinematic)
      .Property("constraints", [](const Rigidbody* b) { return b->constraints; }, &Rigidbody::SetConstraints)
      .Field("interpolate", &Rigidbody::interpolate)
      .Field("sleepThreshold", &Rigidbody::sleepThreshold)
      .Field("continuousCollision", &Rigidbody::continuousCollision)
      .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
      .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);
}
ENGINE_REGISTER(Joint, "Joint") {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("enableCollision", &Joint::enableCollision);
}
ENGINE_REGISTER_DERIVED(CharacterJoint, "CharacterJoint", Joint) {
  t.Field("axis", &CharacterJoint::axis)
      .Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit);
}
ENGINE_REGISTER_DERIVED(FixedJoint, "FixedJoint", Joint) {}
ENGINE_REGISTER_DERIVED(CharacterController, "CharacterController", Collider) {
  t.Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Field("minMoveDistance", &CharacterController::minMoveDistance)
      .Property("isGrounded", &CharacterController::isGrounded);
}

}  // namespace engine
