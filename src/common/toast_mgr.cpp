#include "common/toast_mgr.h"

#include "common/game_data.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace common {

using engine::Ease;
using engine::Vec2;
using engine::Vec3;
namespace tween = engine::tween;

ToastMgr* ToastMgr::instance = nullptr;

ENGINE_REGISTER(ToastMgr, "common::ToastMgr") {
  t.Field("pf_CoinToast", &ToastMgr::pf_CoinToast)
      .Field("m_BgTransform", &ToastMgr::m_BgTransform)
      .Field("m_LbMsg", &ToastMgr::m_LbMsg)
      .Field("m_ObjLoading", &ToastMgr::m_ObjLoading)
      .Field("m_ObjJkyxzg", &ToastMgr::m_ObjJkyxzg)
      .Field("bAniming", &ToastMgr::bAniming)
      .Handler("Tip", &ToastMgr::Tip)
      .Handler("CoinToast", &ToastMgr::CoinToast);
}

void ToastMgr::OnCreate() {
  if (instance && instance != this) {
    runtime()->Destroy(gameObject());
    return;
  }
  instance = this;
  runtime()->DontDestroyOnLoad(gameObject());
  if (auto* bg = m_BgTransform.get()) bg->SetActive(false);
  if (auto* loading = m_ObjLoading.get()) loading->SetActive(false);
  GameData::s_ObjLoading.reset(m_ObjLoading.get());
}

ToastMgr* ToastMgr::Get(engine::Runtime& rt) {
  if (instance) return instance;
  engine::InstantiateByKey(rt, kTemplate);
  if (!instance) {
    MyLog::Error(std::string("toast: cannot build the toast layer ") + kTemplate);
    return nullptr;
  }
  instance->m_SkipNotice = true;  // the notice belongs to the launcher's start
  return instance;
}

void ToastMgr::TipOn(engine::Runtime& rt, const std::string& msg) {
  if (ToastMgr* t = Get(rt)) t->Tip(msg);
}

void ToastMgr::Start() {
  if (instance != this) return;
  engine::GameObject* notice = m_ObjJkyxzg.get();
  GameData* gd = GameData::instance;
  if ((gd && gd->FirstInited) || m_SkipNotice) {
    if (notice) notice->SetActive(false);
    return;
  }
  if (gd) gd->FirstInited = true;
  if (notice) notice->SetActive(true);
  MyBehaviourExt::DelayRun(this, kNoticeSeconds, [this] {
    if (auto* n = m_ObjJkyxzg.get()) n->SetActive(false);
  });
}

void ToastMgr::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  // Cleared only while GameData still points at this overlay, so a pointer set to another object
  // since then is kept.
  if (GameData::s_ObjLoading == m_ObjLoading.get()) GameData::s_ObjLoading.reset();
}

void ToastMgr::Tip(const std::string& msg) {
  engine::GameObject* bg = m_BgTransform.get();
  if (!bg) {
    engine::Log::Error("ToastMgr: no message toast to show \"" + msg + "\"");
    return;
  }
  // The running toast stops where it stands; its end step must not hide the new one.
  if (bAniming) m_Tween.Kill();
  if (auto* lb = m_LbMsg.get()) lb->SetText(msg);
  bg->SetActive(true);
  engine::Transform& t = bg->transform();
  t.SetLocalScale({0, 0, 1});
  // The relative move of 80 carries the toast from -300 to -220 while it grows from nothing. It
  // rises for 0.5 s and waits 0.6 s, so it is hidden after 1.1 s.
  t.anchoredPosition = {0, -300};
  t.MarkRectChanged();
  m_Tween = tween::NewSequence();
  m_Tween.Append(tween::Scale(t, Vec3{1, 1, 1}, 0.5f).SetEase(Ease::OutBack))
      .Join(tween::AnchorPos(t, Vec2{0, 80}, 0.5f).SetRelative().SetEase(Ease::OutBack))
      .AppendInterval(0.6f)
      .AppendCallback([this] {
        if (auto* b = m_BgTransform.get()) b->SetActive(false);
        bAniming = false;
      });
  // The end callback captures this, so the sequence is tied to the component's life.
  m_Tween.SetLink(this);
  bAniming = true;
}

void ToastMgr::CoinToast(int count) {
  if (!pf_CoinToast) {
    engine::Log::Error("ToastMgr: pf_CoinToast is not set");
    return;
  }
  std::vector<std::string> errors;
  engine::GameObject* toast = pf_CoinToast->Instantiate(*runtime(), &transform(), &errors);
  if (!toast) {
    engine::Log::Error("ToastMgr: the coin toast cannot be made: " + (errors.empty() ? "" : errors.front()));
    return;
  }
  if (engine::Transform* txt = toast->transform().Find("txt"))
    if (auto* lb = txt->gameObject()->GetComponent<engine::Text>()) lb->SetText("+" + std::to_string(count));
  engine::Transform& t = toast->transform();
  t.anchoredPosition = {0, -161};
  t.MarkRectChanged();
  // The end callback asks a Ref instead of holding the raw pointer, as the toast may already be
  // gone when the wait is over.
  engine::Ref<engine::GameObject> ref(toast);
  engine::Runtime* rt = runtime();
  tween::NewSequence()
      .Append(tween::Scale(t, Vec3{1, 1, 1}, 0.5f).SetEase(Ease::OutBack))
      .Join(tween::AnchorPos(t, Vec2{0, 80}, 0.5f).SetRelative().SetEase(Ease::OutBack))
      .AppendInterval(0.6f)
      .AppendCallback([ref, rt] {
        if (auto* o = ref.get()) rt->Destroy(o);
      })
      .SetLink(toast);
}

}  // namespace common
