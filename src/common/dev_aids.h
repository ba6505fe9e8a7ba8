#pragma once
// Developer aids, drawn through the immediate-mode overlay (which is only on
// in developer mode): a frame counter, a colour picker over the rendered
// frame, debug marker colouring and renderers seen only by developers.
#include <string>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {
class Camera;
class BoxCollider;
}  // namespace engine

namespace common {

class FPSOnGUI : public engine::Component {
  ENGINE_TYPE(FPSOnGUI)
 public:
  static constexpr float kFpsMeasuringDelta = 1.0f;
  float m_TimePassed = 0;
  int m_FrameCount = 0;
  float m_FPS = 0;
  // The label's look: no background, orange, size 40.
  struct Style {
    engine::Color textColor{1, 0.5f, 0, 1};
    int fontSize = 40;
  } m_Style;
  // Counting and drawing only in developer mode.
  bool m_Visible = false;

  std::string LabelText() const;

  void Start() override;
  void Update() override;
  void OnOverlay() override;
};

class ColorPicker : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(ColorPicker)
 public:
  engine::BoxCollider* pickerCollider = nullptr;
  bool m_grab = false;
  engine::Camera* m_camera = nullptr;
  static engine::Vec2 m_pixelPosition;
  engine::Color m_pickedColor{1, 1, 1, 1};

  // "R: 0.5020\t(128)" and so on.
  static std::string ChannelLabel(const char* name, float v);

  void OnCreate() override;
  void LateUpdate() override;
  void OnOverlay() override;
  // PointerHandler
  void OnPointerDown(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }
};

class DebugPoint : public engine::Component {
  ENGINE_TYPE(DebugPoint)
 public:
  engine::Color m_DebugColor{1, 0, 0, 1};
  void Start() override;
};

class DbgPos : public engine::Component {
  ENGINE_TYPE(DbgPos)
 public:
  void Start() override;
};

class MyEditorUtils {
 public:
  // Writing files is an editor task; at run time it does nothing.
  static void SaveTxt(const std::string& data, const std::string& dstPath) {}
  // Destroys every child of t at once, the last first.
  static void RemoveAllChildren(engine::Transform* t);
};

}  // namespace common
