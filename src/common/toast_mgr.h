#pragma once
// The app-wide toast layer: a short message that pops up and goes by itself,
// the rising "+N" coin toasts, the loading overlay that GameData shows and
// hides, and the notice shown over the launcher once per launch. It lives on
// its own canvas, kept across scene loads; the copy a return to the launcher
// builds removes itself.
#include <string>

#include "engine/reflect.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace common {

class ToastMgr : public engine::Component {
  ENGINE_TYPE(ToastMgr)
 public:
  static constexpr float kNoticeSeconds = 1.5f;

  // The coin toast: a child named "txt" holds its text.
  engine::AssetRef<engine::Template> pf_CoinToast;
  // The message toast's rectangle; its object is shown and hidden.
  engine::Ref<engine::GameObject> m_BgTransform;
  engine::Ref<engine::Text> m_LbMsg;
  engine::Ref<engine::GameObject> m_ObjLoading;
  engine::Ref<engine::GameObject> m_ObjJkyxzg;

  static ToastMgr* instance;
  static constexpr const char* kTemplate = "pf_ToastMgr";
  // The live toast layer. A game opened straight from the command line has
  // none (the launcher's scene makes it): then one is built from kTemplate,
  // without the launch notice. Null, with a log line, when it cannot be.
  static ToastMgr* Get(engine::Runtime& rt);
  // Get(rt)->Tip(msg), or only the log line.
  static void TipOn(engine::Runtime& rt, const std::string& msg);
  bool m_SkipNotice = false;

  engine::Sequence m_Tween;
  bool bAniming = false;

  // Shows msg at once, replacing a message still on screen.
  void Tip(const std::string& msg);
  // A "+count" toast; several may rise together.
  void CoinToast(int count);

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace common
