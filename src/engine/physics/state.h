#pragma once
// Per-component physics state shared by the components and the system.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/components.h"

namespace engine {

// The user pointer of every collision object the system puts in the world.
struct ObjectInfo {
  Collider* collider = nullptr;  // own collision object of this collider
  Rigidbody* body = nullptr;     // the body itself, or the body a collider rides on
  bool isBody = false;
  bool dynamic = false;      // moves by the solver (a dynamic body or a rider on one)
  bool controller = false;
};

struct Collider::State {
  PhysicsSystem* sys = nullptr;
  uint32_t serial = 0;
  bool dirty = true;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when it has its own
  Rigidbody* partOf = nullptr;  // part of this body's shape
  int childIndex = -1;
  Rigidbody* ridesOn = nullptr;
  uint64_t syncedVersion = 0;
  Vec3 builtScale{1, 1, 1};
  ObjectInfo info;
};

struct Rigidbody::State {
  PhysicsSystem* sys = nullptr;
  uint32_t serial = 0;
  bool dirty = true;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;
  std::vector<Collider*> parts;  // by child index of the compound
  uint64_t syncedVersion = 0;
  Vec3 builtScale{1, 1, 1};
  Vec3 savedVelocity{0, 0, 0}, savedAngular{0, 0, 0};
  Vec3 stepVelocity{0, 0, 0};  // before the last step: what the contacts of that step report
  Vec3 pendingForce{0, 0, 0}, pendingTorque{0, 0, 0};
  bool pendingPos = false, pendingRot = false;
  Vec3 targetPos{0, 0, 0};
  Quat targetRot{1, 0, 0, 0};
  Vec3 prevPos{0, 0, 0}, curPos{0, 0, 0};
  Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool wantSleep = false;
  ObjectInfo info;
};

struct Joint::State {
  PhysicsSystem* sys = nullptr;
  bool dirty = true;
  std::unique_ptr<btTypedConstraint> constraint;
  Rigidbody* builtA = nullptr;
  Rigidbody* builtB = nullptr;
  bool framesSet = false;
  Rigidbody* framesFor = nullptr;  // the connected body the frames were made for
  Mat4 frameA{1.0f}, frameB{1.0f};
};

// Where the collider's shape is in the world (the Bullet pose once built).
btTransform ColliderWorldPose(const Collider* c);

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }
inline btTransform ToBt(const Mat4& m) {
  btMatrix3x3 basis(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
  return btTransform(basis, btVector3(m[3][0], m[3][1], m[3][2]));
}

}  // namespace engine
