// Authoring aids for previewing a block in a scene of its own: a camera that
// flies a curve around a moving marker, and the marker. The game never
// places or calls them; a preview scene adds them by name.
#pragma once

#include "engine/object.h"
#include "engine/reflect.h"

namespace maze {

// The point at t of the quadratic curve from p0 through the pull of p1 to p2.
engine::Vec3 QuadBezier(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2, float t);

class TestMove : public engine::Component {
  ENGINE_TYPE(TestMove)
 public:
  static constexpr float kSpeed = 5;  // units a second along +z
  bool m_Moving = true;
  void Update() override;
  void StopMove() { m_Moving = false; }
};

// Flies from its own position along the curve through m_tP1 to m_tP2 in
// m_Duration seconds, looking at m_tPlayer, then stops the player's TestMove.
class MyCamera : public engine::Component {
  ENGINE_TYPE(MyCamera)
 public:
  engine::Transform* m_tPlayer = nullptr;
  engine::Transform* m_tP1 = nullptr;
  engine::Transform* m_tP2 = nullptr;
  float m_Duration = 5;
  float m_Elapsed = 0;
  bool m_End = false;
  void OnCreate() override;  // the preview runs at 60 frames a second
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vec3 m_P0{0, 0, 0}, m_P1{0, 0, 0}, m_P2{0, 0, 0};
  bool m_Ready = false;
};

// Placeholders the preview scenes name; they do nothing.
class TestAccepted : public engine::Component {
  ENGINE_TYPE(TestAccepted)
};
class TestChangeSceneCamera : public engine::Component {
  ENGINE_TYPE(TestChangeSceneCamera)
};

}  // namespace maze
