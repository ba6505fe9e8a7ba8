#pragma once
// What explodes and what throws: the explodable marker and its blast, the
// bomb search shared by both bombs, the detonator set, the fragment sets, the
// big spring.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "qombi/rescue/player.h"

namespace qombi::rescue {

class FallableTBControlConnector;

// The living thing on obj (or its parents) dies: the hero, an animal or an
// enemy. False when there is none.
bool KillLiving(engine::GameObject* obj);

// What a lethal prop does itself when it strikes, for the rules of every
// layer pair (each returns whether obj was such a prop): a "bomb" explodes;
// "trip_2", "folderx" or "boxing" plays its attack; a "small_gear" falls
// over (FallableGearConnector.Use).
bool ExplodeBomb(engine::GameObject* obj);
bool TrapAttack(engine::GameObject* obj);
bool GearUse(engine::GameObject* obj);
// The object of the pair with tag1 when the two carry tag1 and tag2 in
// either order, else null (the rules' tag finders).
engine::GameObject* FindPair(engine::GameObject* a, engine::GameObject* b, const char* tag1, const char* tag2);

// Anything an explosion affects.
class ExplodableV2 : public engine::Component {
  ENGINE_TYPE(ExplodableV2)
 public:
  enum class ExplodeType { Invalid = 0, NormalBoard_Vert = 1, NormalBoard_Hor = 2, LivingThings = 3, BrokenableCanno = 4 };
  ExplodeType m_ExplodeType = ExplodeType::Invalid;
  // Times DoExplode ran.
  int m_ExplodeCount = 0;
  void DoExplode();
};

// A fragment set: each child with a box collider gets a body and falls.
class BrickExplodeEffect : public engine::Component {
  ENGINE_TYPE(BrickExplodeEffect)
 public:
  static constexpr float kLifeTime = 1.5f;
  bool bPlayed = false;
  void Play();
};

// Creates a fragment or effect template at a pose under the stage (or the
// scene root) and returns it (null, logged, when it cannot be made).
engine::GameObject* SpawnEffectAt(engine::Runtime& rt, const char* key, const engine::Vec3& pos,
                                  const engine::Quat& rot);

// The blast shared by the bomb and the detonator's bomb: the boom effect
// (gone after 2 s), the sound, the search within radius on the mask, the two
// logs, and DoExplode once for every explodable object reached (whatever the
// number of its colliders). Returns the number of objects exploded.
int ExplodeAround(engine::GameObject* bomb, float radius, unsigned mask);
// The search of a blast: the colliders of mask within radius of at (logged:
// their number, then each name) and the explodables they belong to, each once.
// Every explodable within radius of `at` (on mask) explodes once, however many
// of its colliders are in reach; returns how many did. The bombs' and the
// grenade's blast.
int Blast(engine::Runtime& rt, const engine::Vec3& at, float radius, unsigned mask);
std::vector<ExplodableV2*> FindExplodables(engine::Runtime& rt, const engine::Vec3& at, float radius, unsigned mask);
// "Default" + "PlayerModel" + "Enemy" + "Ground" + "Animal".
unsigned BombCheckedMask();

// Cutting by the prop itself: the first rope that still holds it is cut at
// its node nearest the prop, then the new first one likewise (two ropes at
// most); a rope without nodes is skipped.
void CutOwnRopes(class RopeConnector* c);
// Destroys obj after seconds of game time (on a clock of its own).
void DestroyLater(engine::GameObject* obj, float seconds);

// The blinking part of a detonator.
class DT_Anim : public engine::Component {
  ENGINE_TYPE(DT_Anim)
 public:
  static constexpr float kBlinkInterval = 0.06f;
  static constexpr int kBlinkStates = 8;
  engine::GameObject* m_objPack = nullptr;
  bool bBlinking = false;
  void Start() override;
  void PlayBlinkAnim();

 private:
  engine::Routine Blink();
};

// The bomb of a detonator set.
class TBBomb : public engine::Component {
  ENGINE_TYPE(TBBomb)
 public:
  static constexpr float kExplodeRadius = 4;
  unsigned iCheckedMask = 0;
  int m_ExplodeCount = 0;
  void Start() override;
  void Explode();
  void CB_WakeUp();
};

// The detonator: the first touch blinks it and sets its bomb off 0.5 s later.
class TBController : public engine::Component {
  ENGINE_TYPE(TBController)
 public:
  static constexpr float kDelayTime = 0.5f;
  engine::Ref<TBBomb> mTBBomb;
  DT_Anim* m_DTAnim = nullptr;
  bool m_Used = false;
  // Times ActiveTBBomb was asked, and returned true.
  int m_TouchCount = 0;
  int m_FiredCount = 0;
  bool Used() const { return m_Used; }
  void Start() override;
  bool ActiveTBBomb();
};

// The big spring pad (its own tag, the same throw settings).
class BigSpring : public SpringV2 {
  ENGINE_TYPE(BigSpring)
};

}  // namespace qombi::rescue
