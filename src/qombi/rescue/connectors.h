#pragma once
// The props' rope connectors: what a prop does when its last rope is cut
// (thrown down, unfrozen, set moving) and how it lets go of the rope pieces
// still hanging from it when it lands or is used. Each sits on the prop's
// object, beside its body; its link point is the body the ropes tie to.
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "qombi/rescue/living.h"
#include "qombi/rescue/rope.h"

namespace engine {
class ParticleSystem;
}

namespace qombi::rescue {

class PropConnector : public RopeConnector {
  ENGINE_TYPE(PropConnector)
 public:
  engine::GameObject* m_objLinkPoint = nullptr;
  // Times DismissRope ran.
  int m_DismissCount = 0;

  // The prop's body (on the connector's object).
  engine::Rigidbody* Body() const { return GetComponent<engine::Rigidbody>(); }
  // Its first collider.
  engine::Collider* MainCollider() const { return GetComponent<engine::Collider>(); }
  // The standard let-go: fade every falling piece hanging from the prop
  // (frozen too when FadeStops()), forget them, hide the link point.
  void DismissRope() override;
  // Whether the pieces also freeze when they fade.
  virtual bool FadeStops() const { return true; }
  // Body helpers of the table's release pushes.
  void Push(const engine::Vec3& v, engine::ForceMode mode);
  void SetVelocity(const engine::Vec3& v);
  void MakeKinematic();
  void MakeTriggerKinematic();
};

class FallableBaseBrickConnector : public PropConnector {
  ENGINE_TYPE(FallableBaseBrickConnector)
 public:
  engine::Event m_fallOnBrick1Event;
  void OnReleaseFromRope() override;
  void ExecFallOnBrick1Callback() { m_fallOnBrick1Event.Invoke(); }
  void CB_GiveBigForce() { CB_GiveBigForce(-3000); }
  void CB_GiveBigForce(float force);
};

class FallableBombConnector : public PropConnector {
  ENGINE_TYPE(FallableBombConnector)
 public:
  static constexpr float kExplodeRadius = 4;
  unsigned iCheckedMask = 0;
  bool m_Exploded = false;
  void Start() override;
  void OnReleaseFromRope() override;
  void Explode();
};

class FallableTieTuoRopeConnector : public PropConnector {
  ENGINE_TYPE(FallableTieTuoRopeConnector)
 public:
  void OnReleaseFromRope() override;
  void SetTrigger(bool flag);
  void DisableCollider();
};

class FallableTieCiConnector : public PropConnector {
  ENGINE_TYPE(FallableTieCiConnector)
 public:
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
};

class FallableMuCiConnector : public PropConnector {
  ENGINE_TYPE(FallableMuCiConnector)
 public:
  engine::GameObject* m_tDeadZone = nullptr;
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
  void DisableDeadZone();
};

class FallableTripRopeConnector_1 : public PropConnector {
  ENGINE_TYPE(FallableTripRopeConnector_1)
 public:
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
  void FallOnGround();
};

class FallableTripRopeConnector_2 : public FallableTripRopeConnector_1 {
  ENGINE_TYPE(FallableTripRopeConnector_2)
};

class FallableSpringConnector : public PropConnector {
  ENGINE_TYPE(FallableSpringConnector)
 public:
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
};

class FallableBigSpringConnector : public FallableSpringConnector {
  ENGINE_TYPE(FallableBigSpringConnector)
};

// A lure: joins the world's lure list when it starts; animals read its centre.
// A lure on ropes: animals go for it once it is in the level's lure list.
class FallableChickenLegConnector : public PropConnector, public ISeduce {
  ENGINE_TYPE(FallableChickenLegConnector)
 public:
  void Start() override;
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
  // The centre of its sphere collider's bounds (its position without one).
  engine::Vec3 GetCenter() const override;
  engine::Transform* GetTransform() override { return &transform(); }
};

class BasketBallConnector : public FallableChickenLegConnector {
  ENGINE_TYPE(BasketBallConnector)
 public:
  void OnReleaseFromRope() override {}
};

class FallableGearConnector : public PropConnector {
  ENGINE_TYPE(FallableGearConnector)
 public:
  bool m_Used = false;
  void OnReleaseFromRope() override;
  void DismissRope() override {}
  // Falls over once loose: turned flat, small collider, on "Damaged".
  void Use();
};

class FallableBoxConnector : public PropConnector {
  ENGINE_TYPE(FallableBoxConnector)
 public:
  static constexpr float kHideDelay = 0.6f;
  engine::Event m_brokenCallback;
  bool m_Broken = false;
  void PlayBrokenAnimation();
};

class BreakerConnector : public PropConnector {
  ENGINE_TYPE(BreakerConnector)
 public:
  engine::ParticleSystem* m_psEffect = nullptr;
  bool m_Broken = false;
  void PlayBrokenAnim();
};

class FallableTBControlConnector : public PropConnector {
  ENGINE_TYPE(FallableTBControlConnector)
 public:
  void ChangeToTrigger();
  void DismissRopeByExplode();
};

class FallableCannoConnector : public PropConnector {
  ENGINE_TYPE(FallableCannoConnector)
 public:
  bool FadeStops() const override { return false; }
  void DetachLinkPoint();
};

class FallableAutoKnifeConnector_2 : public PropConnector {
  ENGINE_TYPE(FallableAutoKnifeConnector_2)
 public:
  void OnReleaseFromRope() override;
  bool FadeStops() const override { return false; }
};

class RB1_Connector : public PropConnector {
  ENGINE_TYPE(RB1_Connector)
 public:
  bool m_bDismissRopeWithGravity = false;
  void OnReleaseFromRope() override;
  void DismissRope() override;
  void CB_GiveForce() { CB_GiveForce(-3000); }
  void CB_GiveForce(float yForce);
  void CB_ChangeToDefault();
};

class RotateBrickConnectorBase : public PropConnector {
  ENGINE_TYPE(RotateBrickConnectorBase)
 public:
  bool FadeStops() const override { return false; }
};

class FallableBigTiePianConnector : public PropConnector {
  ENGINE_TYPE(FallableBigTiePianConnector)
 public:
  void DismissRope() override {}
};

// A saw: hangs, and once loose loops through its waypoints.
class SawConnector : public PropConnector {
  ENGINE_TYPE(SawConnector)
 public:
  std::vector<engine::Transform*> paths;
  engine::Transform* m_tSawModel = nullptr;
  int pointIdx = 0;
  bool bStartAnim = false;
  float moveSpeed = 4;
  void Start() override;
  void OnReleaseFromRope() override;
  void StartMove();
  void Update() override;
};

// Scrolls the saw blade's texture.
class SawAnim : public engine::Component {
  ENGINE_TYPE(SawAnim)
 public:
  engine::Vec2 offset{0, 0};
  engine::MeshRenderer* meshRenderer = nullptr;
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace qombi::rescue
