#pragma once
// Ropes: a chain of small bodies from a fixed anchor to a target, drawn as a
// line. A cut splits the chain; the piece below falls. Every target carries
// a connector that counts the whole ropes still holding it and releases its
// object when the last one goes.
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "engine/render/effects.h"

namespace qombi::rescue {

class Rope;
class FallingRope;
class PlayerV2;

// Body settings of rope nodes (on the rope's object or its config object;
// a rope without one uses these defaults).
class RopeNodeCfg : public engine::Component {
  ENGINE_TYPE(RopeNodeCfg)
 public:
  float mass = 1;
  float drag = 1;
  float angularDrag = 0.1f;
  bool useGravity = true;
  bool isKinematic = false;
  float playerLinkPointMass = 1;
  bool sliced_useGravity = true;
  float sliced_drag = 0.2f;
};

class RopeNode : public engine::Component {
  ENGINE_TYPE(RopeNode)
 public:
  engine::Ref<FallingRope> mFallingRopeComp;
};

class RopeConnector : public engine::Component {
  ENGINE_TYPE(RopeConnector)
 public:
  std::vector<engine::Ref<Rope>> lst;
  std::vector<engine::Ref<FallingRope>> lstFallRopeComp;
  // Times OnReleaseFromRope ran (once at most).
  int m_ReleaseCount = 0;

  void AddRope(Rope* rope);
  virtual void RemoveRope(Rope* rope);
  virtual void OnReleaseFromRope() {}
  virtual void DismissRope() {}
  void AddFallRopeItem(FallingRope* falling);
  int RestRopeCount() const;

 private:
  bool released_ = false;
};

class PlayerRopeConnector : public RopeConnector {
  ENGINE_TYPE(PlayerRopeConnector)
 public:
  void RemoveRope(Rope* rope) override;
  void OnReleaseFromRope() override;
  void PlayDismissAnim();
};

class FallingRope : public engine::Component {
  ENGINE_TYPE(FallingRope)
 public:
  engine::LineRenderer* mLineRenderer = nullptr;
  std::vector<engine::Ref<engine::GameObject>> lst;
  std::vector<engine::Vec3> pointsArr;
  bool bHasTarget = false;
  bool bFaded = false;

  void InitWithRopeItems(const std::vector<engine::GameObject*>& items, bool containTarget);
  void PlayFadeOutAnim(bool stop);
  void PlaySlowFadeOutAnim();
  void StopFall();
  void FixedUpdate() override;

 private:
  void Fade();
};

class Rope : public engine::Component {
  ENGINE_TYPE(Rope)
 public:
  enum class LinkedType { Player = 0, RotateBrick = 1, FallableObject = 2, Saw = 3, Monkey = 4 };
  static constexpr float kDistance = 0.5f;

  engine::Transform* m_fixTransform = nullptr;
  engine::Transform* m_targetTransform = nullptr;
  // The target while its object lives (a prop that breaks and goes while a
  // rope still holds it leaves the rope with no target), else null.
  engine::Transform* Target() const;
  LinkedType m_linkedType = LinkedType::Player;
  RopeNodeCfg* ropeNodeCfg = nullptr;
  engine::Event m_ropeSliceListener;
  std::vector<engine::Vec3> lstPoint;
  std::vector<engine::Transform*> lstRopeItemTransform;
  engine::LineRenderer* lineRenderer = nullptr;
  bool bSliced = false;
  RopeConnector* connector = nullptr;

  // Node count of a rope from anchor to target (⌊length / 0.5⌋).
  static int NodeCount(const engine::Vec3& anchor, const engine::Vec3& target);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void SliceRope(engine::Transform* ropeItemTransform);
  engine::Transform* GetLastRopeItem() const;
  int IndexOf(engine::Transform* node) const;
  // Whether the rope was built (false when its connector was missing).
  bool Built() const { return built_; }

 protected:
  void MakeRope();
  // Finds the prop side of the rope by its link type.
  virtual void FindConnector();
  // Where the piece a cut makes goes (the level's stage).
  virtual engine::Transform* FallingPieceParent();
  bool built_ = false;
  RopeNodeCfg defaults_;
  // Keeps weak references to the target and the connector once built, so
  // that a prop which breaks and goes while still tied is seen as gone.
  void WatchTarget();

 private:
  // The connector while it lives (it goes with a prop that breaks).
  RopeConnector* Holder() const;
  bool watched_ = false;
  engine::Ref<engine::GameObject> targetRef_;
  engine::Ref<RopeConnector> connectorRef_;
};

// The rope wound around the hero.
class LineAround : public engine::Component {
  ENGINE_TYPE(LineAround)
 public:
  static constexpr float kMaxRadius = 0.8f;
  float radius = 1;
  int part = 6;
  engine::LineRenderer* lineRenderer = nullptr;
  engine::Mat4 mat{1}, invMat{1};
  std::vector<engine::Vec3> points;
  bool bStartAnim = false;

  void Start() override;
  void FixedUpdate() override;
  void PutRight();
  void StartAnim();

 private:
  void Draw();
  bool built_ = false;
};

// Keeps this object at the source's position plus an offset.
class Follow : public engine::Component {
  ENGINE_TYPE(Follow)
 public:
  engine::Ref<engine::GameObject> mObjSource;
  engine::Vec3 mOffset{0, 0, 0};
  bool bStart = false;
  void StartFollow(engine::GameObject* source, engine::Vec3 offset);
  void StopFollow();
  void Update() override { Apply(); }
  void LateUpdate() override { Apply(); }
  void FixedUpdate() override { Apply(); }

 private:
  void Apply();
};

// Hangs this object (and its body) at the source body's position, in the
// plane z = 0.
class PhysicsFollowBy : public engine::Component {
  ENGINE_TYPE(PhysicsFollowBy)
 public:
  engine::Transform* m_SourceTransform = nullptr;
  engine::Vec3 tmpVec3{0, 0, 0};
  bool bActive = false;
  engine::Rigidbody* mRigidbody = nullptr;
  bool bIsRigidbody = false;
  engine::Rigidbody* sourceRb = nullptr;

  void Start() override;
  void OnEnable() override { bActive = true; }
  void OnDisable() override { bActive = false; }
  void Update() override { Apply(); }
  void FixedUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace qombi::rescue
