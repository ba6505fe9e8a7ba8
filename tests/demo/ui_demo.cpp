// The UI demo scene's component (tests/scenes/UiDemo.json): a button that
// counts its clicks into a label and a toggle that switches the sound flag,
// so a scenario can tap both and see what changed.
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"

namespace demo {

class UiDemo : public engine::Component {
  ENGINE_TYPE(UiDemo)
 public:
  int m_Clicks = 0;
  bool m_SoundOn = false;
  engine::Text* m_lbClicks = nullptr;

  void Btn_Demo() {
    ++m_Clicks;
    if (m_lbClicks) m_lbClicks->text = "点了" + std::to_string(m_Clicks) + "次";
  }
  void Tg_Sound(bool on) { m_SoundOn = on; }
};
ENGINE_REGISTER(UiDemo, "demo::UiDemo") {
  t.Field("m_Clicks", &UiDemo::m_Clicks)
      .Field("m_SoundOn", &UiDemo::m_SoundOn)
      .Field("m_lbClicks", &UiDemo::m_lbClicks)
      .Handler("Btn_Demo", &UiDemo::Btn_Demo)
      .Handler("Tg_Sound", &UiDemo::Tg_Sound);
}

}  // namespace demo
