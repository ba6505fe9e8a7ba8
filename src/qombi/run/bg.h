#pragma once
// The run game's scrolling background: image layers whose textures scroll
// while the runner runs, drifting decorations, the always-running display
// pieces of the run home, and the fitting of tall screens.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace engine {
class UiImage;
class MeshRenderer;
class Animator;
class Camera;
}  // namespace engine

namespace qombi::rescue {
class PlayerSkinModel;
}  // namespace qombi::rescue

namespace qombi::run {

class MovableBg : public engine::Component {
  ENGINE_TYPE(MovableBg)
 public:
  float m_Speed = 0.01f;
  engine::Vec2 m_Offset{0, 0};
  engine::UiImage* m_Image = nullptr;
  // A 3D backdrop quad scrolls its material instead; the texture it tiles.
  std::string m_TextureKey;
  engine::Vec2 m_TextureScale{1, 1};
  engine::MeshRenderer* m_Renderer = nullptr;
  bool m_Running = false;
  bool Running() const { return m_Running; }
  void SetRunning(bool r) { m_Running = r; }
  void Start() override;
  void Update() override;
};

class BgLayer : public engine::Component {
  ENGINE_TYPE(BgLayer)
 public:
  static constexpr int kDecoCount = 5;
  engine::Transform* m_tDecoLayer = nullptr;
  float m_MaxWidth = 0;
  std::vector<engine::Transform*> m_DecoLst;
  // Seed of the decorations' random source.
  int m_Seed = 20270104;

  BgLayer() { m_DecoLst.reserve(10); }
  void Start() override;
  void Update() override;
  void StartMove();
  void StopMove();
  bool Moving() const;

 private:
  engine::Routine PlaceDecorations();
  engine::Random random_;
};

class FakeBgLayer : public engine::Component {
  ENGINE_TYPE(FakeBgLayer)
 public:
  void Start() override;
};

// The run home's runner: the chosen hero skin running in place. The model
// stands on a small stage of its own, away from the level, whose camera
// draws it into this object's rectangle on the screen.
class FakeRole : public engine::Component {
  ENGINE_TYPE(FakeRole)
 public:
  // The pivot the skin hangs from (the runner's model pivot with its
  // animator); the skin goes under this object when there is none.
  engine::Transform* m_tSkinParent = nullptr;
  // Draws the stage; its viewport follows this object's rectangle.
  engine::Camera* m_ModelCamera = nullptr;
  engine::Ref<rescue::PlayerSkinModel> mPlayerSkinModel;
  engine::Animator* m_Animator = nullptr;
  void Start() override;
  void LateUpdate() override;
  // The viewport (fractions of the screen) that shows `rect` (window
  // pixels) on a screen of `screen`.
  static engine::Vec4 Viewport(const engine::Rect& rect, engine::Vec2 screen);
};

class MyDyBg : public engine::Component {
  ENGINE_TYPE(MyDyBg)
 public:
  enum class FitType { Up = 0, Down = 1, Full = 2 };
  FitType m_FitType = FitType::Up;
  // What the fit added to the height and to the anchored y.
  float m_Grown = 0, m_Moved = 0;
  void Start() override;
  // The fit for a screen of w × h and a rectangle of height r at (x, y):
  // (new height, new y).
  static engine::Vec2 Fit(FitType type, float w, float h, float r, float y);
};

}  // namespace qombi::run
