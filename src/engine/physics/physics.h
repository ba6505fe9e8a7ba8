#pragma once
// The physics system: one Bullet world for the current scene, stepped at the
// fixed step inside the frame; contact and trigger callbacks after each step;
// the queries; the 3D press hit tester; the debug lines of the colliders.
//
// Register one per runtime (the app does): `PhysicsSystem physics(runtime);`.
// The world is made anew when a scene unloads; the bodies and colliders of
// objects that survive the load are rebuilt in the new world (velocities are
// kept, contacts start afresh).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/physics/components.h"
#include "engine/physics/contact.h"
#include "engine/physics/layers.h"
#include "engine/runtime.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
};

enum class TriggerInteraction { Collide, Ignore };

struct DebugLine {
  Vec3 from, to;
  Color color;
};

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(Runtime& runtime);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The system of a runtime (null when none was made).
  static PhysicsSystem* Of(Runtime* rt);

  Runtime& runtime() { return rt_; }
  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);
  // Solver iterations per step (Bullet's default is 10).
  void SetSolverIterations(int n);

  // --- queries (transforms moved since the last step are synced first) ---
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr, float maxDistance = 1e30f,
               uint32_t layerMask = kDefaultRaycastLayers,
               TriggerInteraction triggers = TriggerInteraction::Collide);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                     uint32_t layerMask = kDefaultRaycastLayers,
                                     TriggerInteraction triggers = TriggerInteraction::Collide);
  // Colliders touching or inside the sphere, in the order they were enabled.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                       TriggerInteraction triggers = TriggerInteraction::Collide);
  // The first collider a moving sphere (or capsule between p1 and p2)
  // meets; colliders it overlaps at the start are not hits.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                  float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                  TriggerInteraction triggers = TriggerInteraction::Collide);
  bool CapsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit* hit,
                   float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                   TriggerInteraction triggers = TriggerInteraction::Collide);

  // Per pair of colliders; takes effect at once.
  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

  // Presses on 3D colliders: the screen point (window pixels) becomes a ray
  // through this function (the camera's); false when there is no camera.
  using ScreenRay = std::function<bool(Vec2 screen, Vec3& origin, Vec3& direction)>;
  void SetScreenRay(ScreenRay fn) { screenRay_ = std::move(fn); }
  // Layers that take presses (default: all but "Ignore Raycast").
  uint32_t pressMask = kDefaultRaycastLayers;

  // The colliders' outlines (and the joints') as the physics sees them, for
  // the developer overlay. Colours: green static, yellow moving, grey asleep,
  // magenta triggers, light blue joints.
  std::vector<DebugLine> DebugLines();
  bool debugDraw = false;  // the app sets it with --dev; the renderer reads DebugLines()

  // Applies moved transforms and changed settings to the world now (the step
  // and every query do it themselves).
  void SyncTransforms();

  // Steps run since the world was made.
  uint64_t stepCount() const { return steps_; }
  btDiscreteDynamicsWorld* world();

  // --- System ---
  void PhysicsStep(float dt) override;
  void Tweens(float dt, float unscaledDt) override;
  void ObjectChanged(GameObject* obj) override;
  void ComponentDestroyed(Component* c) override;
  void SceneUnloading(const std::string& name) override;

  // --- for the components ---
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  void Register(Joint* j);
  void Unregister(Joint* j);
  void MarkDirty(Collider* c);
  void MarkDirty(Rigidbody* b);
  void MarkDirty(Joint* j);
  // The controller's sweep: the first solid it meets moving from `from` by
  // `motion` (world capsule centre); fraction in 0..1.
  bool SweepController(CharacterController* cc, const Vec3& from, const Vec3& motion, float& fraction,
                       Vec3& point, Vec3& normal, Collider*& hitCollider);

  struct Impl;

 private:
  Runtime& rt_;
  Vec3 gravity_{0, -9.81f, 0};  // before impl_: the world is made with it
  std::unique_ptr<Impl> impl_;
  ScreenRay screenRay_;
  int hitTester_ = 0;
  int layerListener_ = 0;
  uint64_t steps_ = 0;
  double sinceStep_ = 0;
};

// The queries of the current runtime's physics (Runtime::Current()); each
// logs and answers "nothing" when there is no physics system.
struct Physics {
  static PhysicsSystem* system();
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
                      float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                      TriggerInteraction triggers = TriggerInteraction::Collide);
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                                            uint32_t layerMask = kDefaultRaycastLayers,
                                            TriggerInteraction triggers = TriggerInteraction::Collide);
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                              TriggerInteraction triggers = TriggerInteraction::Collide);
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit,
                         float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                         TriggerInteraction triggers = TriggerInteraction::Collide);
  static bool CapsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit* hit,
                          float maxDistance = 1e30f, uint32_t layerMask = kDefaultRaycastLayers,
                          TriggerInteraction triggers = TriggerInteraction::Collide);
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { Layers::IgnoreLayerCollision(a, b, ignore); }
  static bool GetIgnoreLayerCollision(int a, int b) { return Layers::GetIgnoreLayerCollision(a, b); }
};

}  // namespace engine
