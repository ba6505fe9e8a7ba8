// The rescue game's screens: opening the skin shop (nine items, nine hero
// models) and the developer level list (33 rows of 8), and a frame of each
// at rest (layout and the coin label's routine; the null renderer).
#include <benchmark/benchmark.h>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "qombi/app.h"
#include "qombi/rescue/dialogs.h"
#include "qombi/rescue/skin_ui.h"

using namespace qombi;

namespace {

template <class A>
engine::AssetRef<A> Ref(const char* type, const std::string& key) {
  std::string err;
  engine::AssetRef<A> r;
  r.key = key;
  r.asset = std::static_pointer_cast<A>(engine::AssetResolvers::Resolve(type, key, err));
  return r;
}

// The QOMBI root with the shop's resources, as the scene binds them.
struct ScreensWorld {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::Assets assets{rt};
  engine::Renderer renderer{rt, false};
  engine::UiSystem ui{rt};
  engine::GameObject* canvas = nullptr;

  ScreensWorld() {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    engine::Log::SetCaptureLimit(16);
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
    engine::GameObject* root = rt.CreateObject("QOMBIApp");
    auto* res = root->AddComponent<QOMBIRes>();
    auto* data = root->AddComponent<QOMBIData>();
    auto* app = root->AddComponent<QOMBIApp>();
    app->m_QOMBIRes = res;
    app->m_QOMBIData = data;
    using T = engine::Template;
    res->pf_SkinItem = Ref<T>("template", "pf_qombiSkinItem");
    for (int i = 0; i < 9; ++i) {
      res->m_PlayerSkinLst.push_back(Ref<T>("template", "pf_qombiHero" + std::to_string(i)));
      res->m_RoleLst.push_back(Ref<engine::Sprite>("sprite", "qombi_role_" + std::to_string(i)));
    }
    res->m_SpUnlockBg = Ref<engine::Sprite>("sprite", "qombi_skin_unlock_bg");
    res->m_SpLockedBg = Ref<engine::Sprite>("sprite", "qombi_skin_locked_bg");
    res->m_SpRedBg = Ref<engine::Sprite>("sprite", "qombi_skin_red_bg");
    res->m_SpGreenBg = Ref<engine::Sprite>("sprite", "qombi_skin_green_bg");
    res->m_SpUnselected = Ref<engine::Sprite>("sprite", "qombi_skin_unselected");
    res->m_SpSelected = Ref<engine::Sprite>("sprite", "qombi_skin_selected");
    canvas = rt.CreateObject("UI");
    canvas->AddComponent<engine::Canvas>();
    rt.Frame(1.f / 60);
  }

  engine::GameObject* Open(const std::shared_ptr<engine::Template>& t, engine::Transform* parent) {
    engine::GameObject* o = t->Instantiate(rt, parent);
    rt.Frame(1.f / 60);  // Start: the items, models or rows are built
    return o;
  }
};

std::shared_ptr<engine::Template> Load(const std::string& key) {
  std::string err;
  return std::static_pointer_cast<engine::Template>(engine::AssetResolvers::Resolve("template", key, err));
}

void BM_OpenSkinShop(benchmark::State& state) {
  ScreensWorld w;
  auto shop = Load("pf_qombiSkin");
  if (!shop) return state.SkipWithError("no pf_qombiSkin");
  for (auto _ : state) {
    engine::GameObject* o = w.Open(shop, nullptr);
    state.PauseTiming();
    w.rt.Destroy(o);
    w.rt.Frame(1.f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSkinShop)->Unit(benchmark::kMillisecond);

void BM_OpenLevelList(benchmark::State& state) {
  ScreensWorld w;
  auto list = Load("pf_qombiLevelDialog");
  if (!list) return state.SkipWithError("no pf_qombiLevelDialog");
  for (auto _ : state) {
    engine::GameObject* o = w.Open(list, &w.canvas->transform());
    state.PauseTiming();
    w.rt.Destroy(o);
    w.rt.Frame(1.f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLevelList)->Unit(benchmark::kMillisecond);

// A frame with the screen up and nothing happening.
void AtRest(benchmark::State& state, const char* key, bool underCanvas) {
  ScreensWorld w;
  auto t = Load(key);
  if (!t) return state.SkipWithError(key);
  w.Open(t, underCanvas ? &w.canvas->transform() : nullptr);
  for (int i = 0; i < 60; ++i) w.rt.Frame(1.f / 60);  // the pop-ins and tweens are done
  for (auto _ : state) w.rt.Frame(1.f / 60);
}
void BM_SkinShopAtRest(benchmark::State& state) { AtRest(state, "pf_qombiSkin", false); }
void BM_LevelListAtRest(benchmark::State& state) { AtRest(state, "pf_qombiLevelDialog", true); }
void BM_SettingsAtRest(benchmark::State& state) { AtRest(state, "pf_qombiSettingDialog", true); }
void BM_CoinDialogAtRest(benchmark::State& state) { AtRest(state, "pf_qombiCoinDialog", true); }
void BM_SkipDialogAtRest(benchmark::State& state) { AtRest(state, "pf_qombiSkipDialog", true); }
BENCHMARK(BM_SkinShopAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelListAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoinDialogAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipDialogAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
