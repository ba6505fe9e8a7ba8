// Components of the engine demo scenes (tests/scenes). They exercise the
// platform layer without a game: a counter bumped by a handler and kept in
// the stored settings, a spinner moved every frame, a routine that ticks on
// scaled time, and a label drawn by the developer overlay.
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/overlay.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"

namespace demo {

class DemoSpinner : public engine::Component {
  ENGINE_TYPE(DemoSpinner)
 public:
  float m_DegreesPerSecond = 90;
  void Update() override {
    transform().Rotate({0, m_DegreesPerSecond * runtime()->time.deltaTime, 0});
  }
};
ENGINE_REGISTER(DemoSpinner, "demo::DemoSpinner") { t.Field("m_DegreesPerSecond", &DemoSpinner::m_DegreesPerSecond); }

class DemoCounter : public engine::Component {
  ENGINE_TYPE(DemoCounter)
 public:
  int m_Count = 0;
  int m_Ticks = 0;
  float m_TickSeconds = 0.5f;
  std::string m_Label = "idle";
  bool m_Spinning = false;
  static int s_Created;

  void OnCreate() override {
    ++s_Created;
    m_Count = engine::SettingsStore::Get().GetInt("demo_count", 0);
  }
  void Start() override { StartRoutine(Tick()); }
  void Btn_Add() {
    ++m_Count;
    m_Label = "count " + std::to_string(m_Count);
    engine::Log::Info("DemoCounter: count is now " + std::to_string(m_Count));
    engine::SettingsStore::Get().SetInt("demo_count", m_Count);
    engine::SettingsStore::Get().Flush();
  }
  void Btn_AddBy(int n) { m_Count += n; }
  // The toggle turns the board.
  void Tg_Spin(bool on) {
    m_Spinning = on;
    if (auto* board = runtime()->FindRoot("Board"))
      if (auto* s = board->GetComponent<DemoSpinner>()) s->m_DegreesPerSecond = on ? 30.f : 0.f;
  }

 private:
  engine::Routine Tick() {
    for (;;) {
      co_await engine::Seconds{m_TickSeconds};
      ++m_Ticks;
    }
  }
};
int DemoCounter::s_Created = 0;
ENGINE_REGISTER(DemoCounter, "demo::DemoCounter") {
  t.Field("m_Count", &DemoCounter::m_Count)
      .Field("m_Ticks", &DemoCounter::m_Ticks)
      .Field("m_TickSeconds", &DemoCounter::m_TickSeconds)
      .Field("m_Label", &DemoCounter::m_Label)
      .Field("m_Spinning", &DemoCounter::m_Spinning)
      .Static("s_Created", &DemoCounter::s_Created)
      .Handler("Btn_Add", &DemoCounter::Btn_Add)
      .Handler("Btn_AddBy", &DemoCounter::Btn_AddBy)
      .Handler("Tg_Spin", &DemoCounter::Tg_Spin);
}

// A developer-overlay label: drawn only in developer mode (--dev).
class DemoOverlayLabel : public engine::Component {
  ENGINE_TYPE(DemoOverlayLabel)
 public:
  std::string m_Text = "DEV OVERLAY";
  void OnOverlay() override { engine::overlay::Label({12, 12}, m_Text, {1, 0.2f, 0.2f, 1}, 2.f); }
};
ENGINE_REGISTER(DemoOverlayLabel, "demo::DemoOverlayLabel") { t.Field("m_Text", &DemoOverlayLabel::m_Text); }

}  // namespace demo
