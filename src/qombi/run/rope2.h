#pragma once
// The run game's ropes and what hangs on them: the rope is the rescue rope
// with its own link types (no runner is ever tied) and its own prop side;
// each prop falls in its own way when the last rope holding it is cut.
#include "engine/object.h"
#include "engine/reflect.h"
#include "qombi/rescue/rope.h"
#include "qombi/run/cast.h"

namespace engine {
class ParticleSystem;
class Animator;
}

namespace qombi::run {

class RunGameAnimal;
class TBBomb2;

class RopeConnector2 : public rescue::RopeConnector {
  ENGINE_TYPE(RopeConnector2)
 public:
  engine::GameObject* m_objLinkPoint = nullptr;
  engine::Rigidbody* Body();
  // Fades every falling piece it carries (stop: they freeze first), clears
  // the list and hides the link point.
  void FadeRopes(bool stop);
  void SlowFadeRopes();
  // Cuts up to `count` of the ropes still holding it, each at its last node.
  void CutOwnRopes(int count);
};

class Rope2 : public rescue::Rope {
  ENGINE_TYPE(Rope2)
 public:
  enum class LinkedType2 { RotateBrick = 0, FallableObject = 1, Saw = 2 };
  LinkedType2 LinkType() const { return static_cast<LinkedType2>(static_cast<int>(m_linkedType)); }
  void Start() override;

 protected:
  void FindConnector() override;
  engine::Transform* FallingPieceParent() override;
};

class RBConnector2 : public RopeConnector2 {
  ENGINE_TYPE(RBConnector2)
 public:
  bool m_bDismissRopeWithGravity = false;
  engine::Vec3 m_LocalForcePoint{0};
  void Start() override;
  void OnReleaseFromRope() override;
  void DismissRope() override;
  void CB_GiveForce(float yForce);
  void CB_GiveHorForce(float force);
};

class FallableBombConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableBombConnector2)
 public:
  static constexpr float kExplodeRadius = 3.0f;
  unsigned iCheckedMask = 0;
  bool m_Exploded = false;
  void Start() override;
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(true); }
  void Explode();
};

class FallableChickenLegConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableChickenLegConnector2)
 public:
  engine::GameObject* m_ObjAnimal = nullptr;
  bool m_Fired = false;
  void Start() override;
  void Update() override;
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(false); }
  engine::Vec3 GetCenter() const;
  engine::Transform* GetTransform() { return &transform(); }

 private:
  bool warned_ = false;
};

class FallableBaseBrickConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableBaseBrickConnector2)
 public:
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(true); }
  void CB_GiveBigForce();
  void CB_GiveBigForceBy(float force);
};

class FallableTieTuoRopeConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableTieTuoRopeConnector2)
 public:
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(true); }
  void DisableCollider();
};

class FallableTieCiConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableTieCiConnector2)
 public:
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(false); }
};

class FallableCannoConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableCannoConnector2)
 public:
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(false); }
  void DetachLinkPoint();
};

class FallableSpringConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableSpringConnector2)
 public:
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(false); }
};

class FallableTBControlConnector2 : public RopeConnector2 {
  ENGINE_TYPE(FallableTBControlConnector2)
 public:
  engine::GameObject* m_objLinkPoint1 = nullptr;
  void OnReleaseFromRope() override;
  void DismissRope() override;
  void DismissRopeByExplode();
};

class BreakerConnector2 : public RopeConnector2 {
  ENGINE_TYPE(BreakerConnector2)
 public:
  engine::Animator* m_Animator = nullptr;
  engine::ParticleSystem* m_psEffect = nullptr;
  bool m_Broken = false;
  void Start() override;
  void OnReleaseFromRope() override;
  void DismissRope() override { FadeRopes(true); }
  void PlayBrokenAnim();
};

class TBBomb2 : public engine::Component {
  ENGINE_TYPE(TBBomb2)
 public:
  static constexpr float kExplodeRadius = 4.0f;
  unsigned iCheckedMask = 0;
  bool m_Exploded = false;
  void Start() override;
  void Explode();
  // The boom effect alone, at the bomb (Explode plays it with its blast).
  void PlayBoomEffect();
  void CB_WakeUp();
};

class TBController2 : public engine::Component {
  ENGINE_TYPE(TBController2)
 public:
  float m_DelayBombTime = 1.5f;
  engine::Ref<TBBomb2> mTBBomb;
  DT_Anim* m_DTAnim = nullptr;
  bool m_Used = false;
  bool Used() const { return m_Used; }
  void Start() override;
  bool ActiveTBBomb();
  void CB_FallDownAndWakeUp(float forceY);
};

}  // namespace qombi::run
