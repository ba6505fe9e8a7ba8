#include "qombi/run/bg.h"

#include <cmath>

#include "common/my_log.h"
#include "engine/anim/animator.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "qombi/app.h"
#include "qombi/rescue/player.h"

namespace qombi::run {

using common::MyLog;
using engine::Transform;

ENGINE_REGISTER(MovableBg, "qombi::run::MovableBg") {
  t.Field("m_Speed", &MovableBg::m_Speed)
      .Field("m_Offset", &MovableBg::m_Offset)
      .Field("m_TextureKey", &MovableBg::m_TextureKey)
      .Field("m_TextureScale", &MovableBg::m_TextureScale)
      .Property("Running", &MovableBg::Running);
}

void MovableBg::Start() {
  m_Image = GetComponent<engine::UiImage>();
  if (m_Image) return;
  m_Renderer = GetComponent<engine::MeshRenderer>();
  if (!m_Renderer) return;
  engine::Material* m = m_Renderer->material();
  if (!m_TextureKey.empty()) {
    std::string err;
    if (auto tex = engine::RenderAssets::LoadTexture(m_TextureKey, err))
      m->mainTexture = tex;
    else
      MyLog::Info("MovableBg: " + m_TextureKey + ": " + err);
  }
  m->textureScale = m_TextureScale;
}

void MovableBg::Update() {
  if (m_Running) {
    m_Offset.x += m_Speed;
    if (m_Offset.x >= 1) m_Offset.x = 0;
  }
  if (m_Image)
    m_Image->uvRect = {m_Offset.x, m_Offset.y, 1, 1};
  else if (m_Renderer)
    m_Renderer->material()->textureOffset = m_Offset;
}

ENGINE_REGISTER(BgLayer, "qombi::run::BgLayer") {
  t.Field("m_tDecoLayer", &BgLayer::m_tDecoLayer)
      .Field("m_MaxWidth", &BgLayer::m_MaxWidth)
      .Field("m_Seed", &BgLayer::m_Seed)
      .Property("DecoCount", [](const BgLayer* b) { return static_cast<int>(b->m_DecoLst.size()); })
      .Property("Moving", &BgLayer::Moving);
}

void BgLayer::Start() {
  random_.Seed(static_cast<uint64_t>(m_Seed));
  StartRoutine(PlaceDecorations());
}

engine::Routine BgLayer::PlaceDecorations() {
  co_await engine::Seconds{0.02f};
  QOMBIRes* res = QOMBIApp::Res();
  if (!m_tDecoLayer) {
    MyLog::Warn("BgLayer: no decoration layer; no decorations");
    co_return;
  }
  if (!res || res->pf_DecoLst.empty()) {
    MyLog::Warn("BgLayer: pf_DecoLst is empty; no decorations");
    co_return;
  }
  auto layout = engine::ui::LayoutOf(m_tDecoLayer->gameObject());
  int width = layout ? static_cast<int>(layout->rect.w) : 0, height = layout ? static_cast<int>(layout->rect.h) : 0;
  if (width <= 0 || height <= 0) {
    MyLog::Warn("BgLayer: the decoration layer has no size; no decorations");
    co_return;
  }
  m_MaxWidth = static_cast<float>(width);
  const int n = static_cast<int>(res->pf_DecoLst.size());
  for (int i = 0; i < kDecoCount; ++i) {
    const auto& t = res->pf_DecoLst[static_cast<size_t>(random_.Range(0, 100) % n)];
    engine::GameObject* o = t ? t->Instantiate(*runtime(), m_tDecoLayer, nullptr) : nullptr;
    if (o) {
      o->transform().anchoredPosition = {static_cast<float>(random_.Range(0, width)),
                                         static_cast<float>(random_.Range(0, height))};
      m_DecoLst.push_back(&o->transform());
    } else {
      MyLog::Warn("BgLayer: a decoration template does not instantiate; skipped");
    }
    co_await engine::NextFrame{};
  }
}

void BgLayer::Update() {
  for (Transform* t : m_DecoLst) {
    engine::Vec2 p = t->anchoredPosition;
    p.x -= 1;
    if (p.x < 0) p.x = m_MaxWidth;
    t->anchoredPosition = p;
  }
}

void BgLayer::StartMove() {
  for (auto* m : gameObject()->GetComponentsInChildren<MovableBg>(true)) m->SetRunning(true);
}

void BgLayer::StopMove() {
  for (auto* m : gameObject()->GetComponentsInChildren<MovableBg>(true)) m->SetRunning(false);
}

bool BgLayer::Moving() const {
  for (auto* m : gameObject()->GetComponentsInChildren<MovableBg>(true))
    if (m->Running()) return true;
  return false;
}

ENGINE_REGISTER(FakeBgLayer, "qombi::run::FakeBgLayer") {}

void FakeBgLayer::Start() {
  for (auto* m : gameObject()->GetComponentsInChildren<MovableBg>(true)) m->SetRunning(true);
}

ENGINE_REGISTER(FakeRole, "qombi::run::FakeRole") {
  t.Field("m_tSkinParent", &FakeRole::m_tSkinParent)
      .Field("m_ModelCamera", &FakeRole::m_ModelCamera)
      .Property("SkinName", [](const FakeRole* f) {
        return f->mPlayerSkinModel ? f->mPlayerSkinModel->gameObject()->name : std::string();
      })
      .Property("SkinIdx", [](const FakeRole* f) { return f->mPlayerSkinModel ? f->mPlayerSkinModel->m_SkinIdx : -1; })
      .Property("AnimState", [](const FakeRole* f) { return f->m_Animator ? f->m_Animator->currentStateName() : std::string(); });
}

void FakeRole::Start() {
  Transform* parent = m_tSkinParent ? m_tSkinParent : &transform();
  mPlayerSkinModel.reset(rescue::PutOnChosenSkin(*runtime(), parent));
  // Its own animator: on the pivot, else beneath this object.
  m_Animator = parent->gameObject()->GetComponent<engine::Animator>();
  if (!m_Animator) m_Animator = gameObject()->GetComponentInChildren<engine::Animator>(true);
  if (!m_Animator) {
    MyLog::Warn("FakeRole: no animator; the model stands");
    return;
  }
  // The animator drives the skin's parts by name: it starts once they exist.
  m_Animator->Rebind();
  m_Animator->SetEnabled(true);
  if (m_Animator->HasState("Base Layer.跑")) m_Animator->Play("Base Layer.跑");
  LateUpdate();
}

engine::Vec4 FakeRole::Viewport(const engine::Rect& rect, engine::Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return {0, 0, 1, 1};
  return {rect.x / screen.x, rect.y / screen.y, rect.w / screen.x, rect.h / screen.y};
}

void FakeRole::LateUpdate() {
  if (!m_ModelCamera) return;
  auto r = engine::ui::ScreenRect(gameObject());
  if (!r) return;
  m_ModelCamera->rect = Viewport(*r, m_ModelCamera->screenSize());
}

ENGINE_REGISTER(MyDyBg, "qombi::run::MyDyBg") {
  t.Field("m_FitType", &MyDyBg::m_FitType).Field("m_Grown", &MyDyBg::m_Grown).Field("m_Moved", &MyDyBg::m_Moved);
}

engine::Vec2 MyDyBg::Fit(FitType type, float w, float h, float r, float y) {
  float a = w / 720.f * 1280.f;
  if (!(a < h)) return {r, y};
  switch (type) {
    case FitType::Up: return {r + (h - a) / 2, y + (h - a) / 2};
    case FitType::Down: return {r + (h - a) / 2, y - (h - a) / 2};
    case FitType::Full: return {r + (h - a), y};
  }
  return {r, y};
}

void MyDyBg::Start() {
  engine::Canvas* canvas = engine::ui::CanvasOf(gameObject());
  auto layout = engine::ui::LayoutOf(gameObject());
  if (!canvas || !layout) return;
  engine::Rect screen = canvas->rect();
  Transform& t = transform();
  float r = layout->rect.h;
  engine::Vec2 fit = Fit(m_FitType, screen.w, screen.h, r, t.anchoredPosition.y);
  if (fit.x == r && fit.y == t.anchoredPosition.y) return;
  // The height along the vertical axis with the current anchors.
  m_Grown = fit.x - r;
  m_Moved = fit.y - t.anchoredPosition.y;
  t.sizeDelta.y += m_Grown;
  t.anchoredPosition.y = fit.y;
  t.MarkRectChanged();
}

}  // namespace qombi::run
