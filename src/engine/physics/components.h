#pragma once
// The physics components: a rigid body, the box, sphere and capsule
// colliders, the character (cone-twist) and fixed joints, and the capsule
// character controller. They hold the settings templates give them; the
// PhysicsSystem of their runtime builds and steps the Bullet objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;
class btTypedConstraint;

namespace engine {

class PhysicsSystem;
class Rigidbody;

// Axes a body may not move or turn along (bit flags, combinable).
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

// Base of the three collider shapes. A collider on the object of a Rigidbody
// is part of that body's shape (unless it is a trigger); any other collider
// has its own collision object: static when no body is above it, riding on
// the body above it otherwise. Either way it keeps its own object's layer.
class Collider : public Component {
  ENGINE_TYPE(Collider)
 public:
  Collider();
  ~Collider() override;
  Vec3 center{0, 0, 0};

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool t);
  // The body this collider belongs to or rides on (null when static).
  Rigidbody* attachedRigidbody() const;
  // World-space bounds of the collider as the physics sees it.
  void Bounds(Vec3& min, Vec3& max) const;
  // Whether a world point is inside the shape (the ray rule of the queries).
  bool ContainsPoint(const Vec3& p) const;
  // Distance from a world point to the shape's surface (0 inside).
  float DistanceTo(const Vec3& p) const;
  // Rebuilds the Bullet shape after a change of a size field by code.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // --- for the physics system ---
  enum class Shape { Box, Sphere, Capsule };
  virtual Shape shapeKind() const = 0;
  // The shape in the collider's own space, its scale applied.
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const;
  // Half extents (box), radius (sphere, capsule), half height of the core
  // segment (capsule) and its axis, all in the object's scaled space.
  struct Dims {
    Vec3 half{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfSegment = 0;
    int axis = 1;
  };
  Dims ScaledDims(const Vec3& scale) const;
  struct State;
  std::unique_ptr<State> state;

 protected:
  bool isTrigger_ = false;
  friend class PhysicsSystem;
};

class BoxCollider : public Collider {
  ENGINE_TYPE(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  Shape shapeKind() const override { return Shape::Box; }
};

class SphereCollider : public Collider {
  ENGINE_TYPE(SphereCollider)
 public:
  float radius = 0.5f;
  Shape shapeKind() const override { return Shape::Sphere; }
};

class CapsuleCollider : public Collider {
  ENGINE_TYPE(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;  // end to end, caps included
  int direction = 1;  // 0 x, 1 y, 2 z
  Shape shapeKind() const override { return Shape::Capsule; }
};

class Rigidbody : public Component {
  ENGINE_TYPE(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;
  float mass = 1;
  // Each step the velocity is multiplied by 1 / (1 + drag * step).
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = kFreezeNone;  // RigidbodyConstraints bits
  // The drawn transform moves smoothly between steps.
  bool interpolate = false;
  // Below these speeds for a while the body may sleep.
  float sleepThreshold = 0.05f;
  // Swept collision: a fast body is stopped by what it would cross within
  // one step (thin floors, walls) instead of tunnelling through it.
  bool continuousCollision = false;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second, world
  void SetAngularVelocity(const Vec3& w);
  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Kinematic bodies move there in the next step (sweeping their contacts);
  // dynamic ones are placed there.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);
  Vec3 position() const;
  Quat rotation() const;
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // Applies changed settings (mass, kinematic, gravity, constraints) now.
  void Refresh();
  void SetKinematic(bool k);
  void SetUseGravity(bool g);
  void SetConstraints(int c);
  void SetMass(float m);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct State;
  std::unique_ptr<State> state;
};

// Base of the joints: sits on a Rigidbody's object and ties it to the
// connected body (or to its place in the world when there is none).
class Joint : public Component {
  ENGINE_TYPE(Joint)
 public:
  Joint();
  ~Joint() override;
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0, 0, 0};           // in this object's space
  Vec3 connectedAnchor{0, 0, 0};  // in the connected body's space (or world)
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;  // between the two joined bodies

  // Connects (or, with null, ties to the world) at run time.
  void SetConnectedBody(Rigidbody* b);
  bool connected() const;  // the Bullet constraint exists

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct State;
  std::unique_ptr<State> state;
  virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const Mat4& frameA, const Mat4& frameB) = 0;
};

// A ball joint with limits: twist around `axis`, swing around the two axes
// across it (degrees).
class CharacterJoint : public Joint {
  ENGINE_TYPE(CharacterJoint)
 public:
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;
  btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const Mat4& frameA, const Mat4& frameB) override;
};

class FixedJoint : public Joint {
  ENGINE_TYPE(FixedJoint)
 public:
  btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const Mat4& frameA, const Mat4& frameB) override;
};

class CharacterController;

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec3 moveDirection{0, 0, 0};
  float moveLength = 0;
};

// Implemented by components (beside Component) that want the hits of their
// object's character controller.
class ControllerHitHandler {
 public:
  virtual ~ControllerHitHandler() = default;
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

enum CollisionFlags : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// An upright capsule moved by displacements: it slides along what it meets,
// climbs slopes up to slopeLimit and steps up to stepOffset. It is a collider
// too: queries find it and it enters triggers. Gravity is the caller's.
class CharacterController : public Collider {
  ENGINE_TYPE(CharacterController)
 public:
  float radius = 0.5f;
  float height = 2;
  float slopeLimit = 45;   // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world); returns CollisionFlags of the move.
  int Move(const Vec3& motion);
  // Velocity in units per second; the time step is the frame's.
  int SimpleMove(const Vec3& speed);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  Vec3 velocity() const { return velocity_; }
  const std::vector<ControllerColliderHit>& lastHits() const { return hits_; }

  Shape shapeKind() const override { return Shape::Capsule; }

 private:
  bool grounded_ = false;
  int flags_ = 0;
  Vec3 velocity_{0, 0, 0};
  std::vector<ControllerColliderHit> hits_;
};

}  // namespace engine
