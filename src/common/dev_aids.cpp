/*
 * Draws and gathers debugging information at run time. The frame counter counts in Update and
 * draws its last result in OnOverlay. The colour picker splits its work over a frame: a tap stores
 * the position, LateUpdate reads the pixel there, and OnOverlay shows the colour. The marker
 * components act once, in Start, on the mesh renderer beside them if there is one.
 */
#include "common/dev_aids.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "common/game_data.h"
#include "common/my_log.h"
#include "engine/physics/components.h"
#include "engine/render/components.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"

namespace common {

ENGINE_REGISTER(FPSOnGUI, "common::FPSOnGUI") {
  t.Field("m_TimePassed", &FPSOnGUI::m_TimePassed)
      .Field("m_FrameCount", &FPSOnGUI::m_FrameCount)
      .Field("m_FPS", &FPSOnGUI::m_FPS)
      .Field("m_Visible", &FPSOnGUI::m_Visible);
}

std::string FPSOnGUI::LabelText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "FPS: %g", m_FPS);
  return buf;
}

void FPSOnGUI::Start() {
  m_Visible = GameData::DevMode();
  m_Style = Style{};
}

void FPSOnGUI::Update() {
  if (!m_Visible) return;
  ++m_FrameCount;
  m_TimePassed += runtime()->time.deltaTime;
  if (m_TimePassed >= kFpsMeasuringDelta) {
    // The plain count is the rate only because the measuring window is 1 second; another window
    // length would need a division.
    m_FPS = static_cast<float>(m_FrameCount);
    m_FrameCount = 0;
    // Time past the window counts towards the next one: 1.016 s leaves 0.016 s.
    m_TimePassed -= kFpsMeasuringDelta;
  }
}

void FPSOnGUI::OnOverlay() {
  if (!m_Visible) return;
  float w = ImGui::GetIO().DisplaySize.x;
  // The overlay font is drawn at its own size; scale it to the style's.
  float scale = m_Style.fontSize / std::max(1.f, ImGui::GetFontSize());
  // The fixed offset of 40 puts the label's left edge at x = 185 on a display 450 wide.
  engine::overlay::Label({w / 2 - 40, 0}, LabelText(), m_Style.textColor, scale);
}

// ---------------- colour picker ----------------

engine::Vec2 ColorPicker::m_pixelPosition{0, 0};

ENGINE_REGISTER(ColorPicker, "common::ColorPicker") {
  t.Field("pickerCollider", &ColorPicker::pickerCollider)
      .Field("m_grab", &ColorPicker::m_grab)
      .Field("m_pickedColor", &ColorPicker::m_pickedColor);
}

std::string ColorPicker::ChannelLabel(const char* name, float v) {
  char buf[64];
  // Rounds down, so 0.999 (254.745) shows 254 and 255 needs a full 1.0.
  std::snprintf(buf, sizeof buf, "%s: %.4f\t(%d)", name, v, static_cast<int>(std::floor(v * 255)));
  return buf;
}

void ColorPicker::OnCreate() {
  m_camera = GetComponent<engine::Camera>();
  if (!m_camera) {
    MyLog::Error("You need to dray this script to a camera!");
    return;
  }
  // A collider already assigned is kept as it is.
  if (!pickerCollider) {
    // A thin box just in front of the camera, as large as the screen, so
    // every tap in front of the camera reaches this component.
    pickerCollider = gameObject()->AddComponent<engine::BoxCollider>();
    engine::Vec2 screen = runtime()->input.screenSize;
    // With a near plane of 0.3 the centre lies at 0.5 and the 0.1 thick box spans 0.45 to 0.55,
    // wholly beyond the near plane.
    pickerCollider->center = engine::Vec3{0, 0, 1} * (m_camera->nearClipPlane + 0.2f);
    pickerCollider->size = {screen.x, screen.y, 0.1f};
  }
}

void ColorPicker::OnPointerDown(const engine::PointerEvent& e) {
  // The position is static, so all pickers share the latest tap, while m_grab belongs to each one.
  m_pixelPosition = e.position;
  m_grab = true;
}

// The frame read is the last one rendered, which is what was under the
// finger when it went down.
void ColorPicker::LateUpdate() {
  if (!m_grab) return;
  engine::Renderer* r = engine::Renderer::Current();
  // m_grab stays set here, so the read is tried again next frame.
  if (!r) return;
  m_pickedColor = r->ReadPixel(static_cast<int>(std::floor(m_pixelPosition.x)),
                               static_cast<int>(std::floor(m_pixelPosition.y)));
  m_grab = false;
}

void ColorPicker::OnOverlay() {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({120, 200});
  ImGui::Begin("Color Picker", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  // ImGui requires End after every Begin, whatever Begin returned.
  ImGui::End();
  engine::overlay::Box({20, 30, 80, 80}, m_pickedColor);
  const char* names[] = {"R", "G", "B", "A"};
  const float values[] = {m_pickedColor.r, m_pickedColor.g, m_pickedColor.b, m_pickedColor.a};
  for (int i = 0; i < 4; ++i)
    engine::overlay::Label({10, 120.f + 20.f * i}, ChannelLabel(names[i], values[i]));
}

// ---------------- debug markers ----------------

ENGINE_REGISTER(DebugPoint, "common::DebugPoint") { t.Field("m_DebugColor", &DebugPoint::m_DebugColor); }

void DebugPoint::Start() {
  if (auto* mr = GetComponent<engine::MeshRenderer>()) mr->SetColor(m_DebugColor);
}

ENGINE_REGISTER(DbgPos, "common::DbgPos") {}

void DbgPos::Start() {
  // The mode is read once, so a later change does not affect this renderer.
  if (auto* mr = GetComponent<engine::MeshRenderer>()) mr->SetEnabled(GameData::DevMode());
}

void MyEditorUtils::RemoveAllChildren(engine::Transform* t) {
  if (!t) return;
  engine::Runtime* rt = t->gameObject()->runtime();
  // Each destruction shortens the child list at once; counting down keeps the remaining indices
  // valid, as in 2, 1, 0 for three children.
  for (int i = t->childCount() - 1; i >= 0; --i) rt->DestroyImmediate(t->GetChild(i)->gameObject());
}

}  // namespace common
