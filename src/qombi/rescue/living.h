#pragma once
// What the living cast (the hero's foes and allies) shows the rest of the
// rescue game: the interfaces the pair rules call, the lure items, and the
// small helpers the animals, enemies, traps and bullets share.
#include <string>

#include "engine/anim/animator.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/physics/physics.h"
#include "engine/reflect.h"
#include "qombi/rescue/player.h"

namespace engine {
class ParticleSystem;
template <class T>
struct AssetRef;
class Template;
}  // namespace engine

namespace qombi::rescue {

class MyGround;
class SpringV2;

class ILivingThing {
 public:
  virtual ~ILivingThing() = default;
  virtual void OnReceiveDied() = 0;
};

enum class SeduceType { None = 0, ChickedLeg = 1, BasketBall = 2 };

class IAnimal : public ILivingThing {
 public:
  virtual void PlayAttackAnim() = 0;
  virtual void CollisionWithChickenLeg(engine::GameObject* objMiddle) = 0;
  virtual void CollisionWithBasketBall(engine::GameObject* objMiddle) = 0;
  virtual void SpringUp(SpringV2* spring) = 0;
};

class IBaseEnemy : public ILivingThing {
 public:
  virtual engine::Vec3 GetCenter() const = 0;
  virtual bool Died() const = 0;
  virtual engine::Transform* GetTransform() = 0;
  virtual void CollisioWithMyGround(MyGround* myGround) = 0;
  virtual void SpringUp(SpringV2* spring) = 0;
};

// A lure item: animals go for it.
class ISeduce {
 public:
  virtual ~ISeduce() = default;
  virtual engine::Vec3 GetCenter() const = 0;
  virtual engine::Transform* GetTransform() = 0;
};

// A plain lure (a chicken leg or a ball with no rope of its own): joins the
// level's lure list when it starts; its centre is that of its collider.
class SeduceItem : public engine::Component, public ISeduce {
  ENGINE_TYPE(SeduceItem)
 public:
  void Start() override;
  engine::Vec3 GetCenter() const override;
  engine::Transform* GetTransform() override { return &transform(); }
};

// The two points an animal or an enemy patrols between.
class PatrolRoute {
 public:
  engine::Transform* mTransform1 = nullptr;
  engine::Transform* mTransform2 = nullptr;
  engine::Transform* mPatrolTargetTransform = nullptr;
  bool bWaiting = false;
  void EnterPatrol(engine::Transform* pos1, engine::Transform* pos2);
  // On arrival: the other point becomes the target, `idle` plays and the
  // walker waits 1.5 s (the wait dies with host, which owns the route).
  void ArrivePatrol(engine::Component* host, engine::Animator* anim, const char* idle);
};

namespace cast {
constexpr float kStep = 0.02f;  // physics-step hooks move by the fixed step
unsigned Mask(std::initializer_list<const char*> layers);
bool OnLayer(const engine::GameObject* o, const char* layer);
void SetLayer(engine::GameObject* o, const char* layer);
engine::Vec3 BoundsCenter(const engine::Collider* c, const engine::Transform& fallback);
// The first hit along a ray that is not on `self` (or under it).
bool FirstHit(const engine::Vec3& from, const engine::Vec3& dir, float len, unsigned mask,
              const engine::GameObject* self, engine::RaycastHit* out,
              engine::TriggerInteraction triggers = engine::TriggerInteraction::Collide);
// Whether anything of `mask` lies on the segment a–b.
bool SegmentBlocked(const engine::Vec3& a, const engine::Vec3& b, unsigned mask);
void Play(engine::Animator* a, const std::string& state);
bool IsCurrent(const engine::Animator* a, const std::string& state);
std::string CurrentAnim(const engine::Animator* a);
// Degrees in (−180, 180], to three decimals (for checks).
float Degrees(float deg);
void PlayEffect(engine::ParticleSystem* ps);
void PlayEffect(engine::GameObject* o);
// The level's root (where spawned bullets live), else null.
engine::Transform* StageTransform();
// A template of the resource table, or by key when the table lacks it.
engine::GameObject* Spawn(const engine::AssetRef<engine::Template>* ref, const char* key, const engine::Vec3& pos,
                          engine::Transform* parent = nullptr);
// "应该不会出现此状况" once per ground, with the level and the object path; read as NoPoint.
void BadGroundValue(const MyGround* g, const char* field, int value);
}  // namespace cast

}  // namespace qombi::rescue
