#pragma once
// The developer overlay: Dear ImGui drawn over everything else, shown only
// in developer mode. Components draw it from their OnOverlay hook, which the
// runtime calls (after LateUpdate) only while the overlay is on:
//
//   void FrameCounter::OnOverlay() {
//     engine::overlay::Label({8, 8}, "60 fps", {1, 1, 0, 1});
//     ImGui::Begin("Debug"); ImGui::ColorEdit4("tint", &c.r); ImGui::End();  // any ImGui call
//   }
//
// Overlay coordinates are design pixels like the UI canvas's (720 wide, as
// tall as the play area is at that scale), with their origin at the play
// area's top-left corner, y down, unlike screen space. So the overlay sits on
// the game whatever the window's size or shape; ImGui's display size
// (ImGui::GetIO().DisplaySize) is that design size, and its mouse is mapped
// into it.
#include <string>

#include "engine/math.h"
#include "engine/runtime.h"

namespace engine {

class Window;
class Renderer;

class Overlay : public System {
 public:
  // Needs a window with a GL context and a drawing renderer; otherwise the
  // overlay stays off (headless runs) and no OnOverlay hook is called.
  // Adds itself to the runtime's systems.
  Overlay(Runtime& rt, Window* window, Renderer* renderer);
  ~Overlay() override;

  // Developer mode: the app sets it from --dev (or the scene's data).
  bool devMode = false;
  // Merge the common simplified Chinese glyphs (Noto Sans CJK SC, found
  // through fontconfig) into the overlay's font when it is first shown.
  bool cjkFont = true;
  bool available() const { return ready_; }
  // Pass order of the overlay: after every other pass.
  static constexpr int kPassOrder = 1 << 30;

  // Design pixels across the play area (the overlay's width is always this).
  static constexpr float kDesignWidth = 720;

  bool BeginOverlay() override;
  void EndOverlay() override;

 private:
  Runtime& rt_;
  Window* window_;
  Renderer* renderer_;
  bool ready_ = false;
  bool inFrame_ = false;
  bool hasDrawData_ = false;
  bool fontsBuilt_ = false;
  int pass_ = 0;
  Vec2 designSize_{kDesignWidth, 1280};  // of the frame being drawn
  void* context_ = nullptr;
};

// Small drawing helpers over ImGui's foreground list; they do nothing when
// called outside an overlay frame.
namespace overlay {
// Where a point of the window (window units from its top-left, y down, as
// SDL and ImGui's backend give the mouse) lies in the overlay's design
// pixels, for a play area given in window units from the window's
// bottom-left.
Vec2 WindowToDesign(Vec2 point, const Rect& playArea, float windowHeight);

void Label(Vec2 topLeft, const std::string& text, Color color = {1, 1, 1, 1}, float scale = 1);
void Box(const Rect& topLeftRect, Color color, bool filled = true, float rounding = 0);
void Line(Vec2 a, Vec2 b, Color color, float thickness = 1);
}  // namespace overlay

}  // namespace engine
