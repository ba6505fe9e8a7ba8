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
}  // namespace engine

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

class FakeRole : public engine::Component {
  ENGINE_TYPE(FakeRole)
 public:
  void Start() override;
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
