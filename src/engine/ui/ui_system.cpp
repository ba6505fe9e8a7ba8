/*
 * Connects the UI tree to the runtime: it draws the nodes in a renderer pass and answers pointer
 * hit tests. Both paths start from the node list that ui::Collect fills; Draw walks it forwards
 * and hit testing backwards, so what is painted last is hit first. The renderer may appear, change
 * or go away during the run, so its pointer is compared with the registered system before a pass
 * is removed.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/ui/text.h"

namespace engine {

UiSystem::UiSystem(Runtime& rt) : rt_(rt) {
  rt_.AddSystem(this);
  tester_ = rt_.input.AddHitTester(0, [this](Vec2 p, std::vector<PointerHandler*>& out) { HitTest(p, out); });
  if (Renderer* r = rt_.GetSystem<Renderer>()) AttachRenderer(*r);
}

UiSystem::~UiSystem() {
  rt_.input.RemoveHitTester(tester_);
  // The renderer may already be gone; only a live one is still registered.
  if (renderer_ && rt_.GetSystem<Renderer>() == renderer_) renderer_->RemovePass(pass_);
  rt_.RemoveSystem(this);
}

void UiSystem::AttachRenderer(Renderer& r) {
  // Attaching the same renderer again must not add a second pass, which would draw the UI twice.
  if (renderer_ == &r) return;
  if (renderer_ && rt_.GetSystem<Renderer>() == renderer_) renderer_->RemovePass(pass_);
  renderer_ = &r;
  pass_ = r.AddPass(kPassOrder, [this](const FrameInfo& f) { Draw(*f.batch); });
}

// Picks up a renderer that was registered after this system or that replaced the old one.
void UiSystem::PollEvents() {
  if (renderer_ && rt_.GetSystem<Renderer>() == renderer_) return;
  renderer_ = nullptr;
  if (Renderer* r = rt_.GetSystem<Renderer>()) AttachRenderer(*r);
}

// Tests the node's first active graphic that accepts raycasts. g can be set even when the result
// is false, so callers must look at the return value first.
bool UiSystem::HitsGraphic(const ui::Node& n, Vec2 p, Graphic*& g) const {
  g = nullptr;
  if (!n.group.blocksRaycasts) return false;
  if (n.clipped && !n.clip.Contains(p)) return false;
  for (auto& c : n.obj->components()) {
    auto* gr = ui::As<Graphic>(c.get());
    if (gr && gr->raycastTarget && gr->isActiveAndEnabled()) {
      g = gr;
      break;
    }
  }
  if (!g) return false;
  auto inv = n.layout.toScreen.Inverse();
  if (!inv) return false;
  // The point is taken back into the node's own space, so rotated and scaled rectangles are tested
  // exactly.
  return n.layout.rect.Contains(inv->Apply(p));
}

// Collects handlers from the front to the back. A graphic with a handler on it or above it does
// not stop the search, so handlers further behind are added after it; the first hit graphic
// without one ends it.
void UiSystem::HitTest(Vec2 p, std::vector<PointerHandler*>& out) {
  ui::Collect(rt_, hitNodes_);
  for (size_t i = hitNodes_.size(); i-- > 0;) {
    const ui::Node& n = hitNodes_[i];
    Graphic* g;
    if (!HitsGraphic(n, p, g)) continue;
    // The handlers of the nearest object that has any, from the graphic up to its canvas.
    bool found = false;
    for (Transform* t = &n.obj->transform(); t && !found; t = t->parent()) {
      for (auto& c : t->gameObject()->components()) {
        auto* h = dynamic_cast<PointerHandler*>(c.get());
        if (!h || !c->isActiveAndEnabled()) continue;
        found = true;
        // Several graphics can lead to the same parent handler, such as a label and its
        // background, and it must be listed once.
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
      }
      // Checked after the canvas object's own components, so handlers on the canvas itself still
      // count.
      if (t->gameObject()->GetComponent<Canvas>()) break;
    }
    if (!found) return;  // a plain graphic covers everything under it
  }
}

Graphic* UiSystem::TopGraphicAt(Vec2 p) {
  ui::Collect(rt_, hitNodes_);
  for (size_t i = hitNodes_.size(); i-- > 0;) {
    Graphic* g;
    if (HitsGraphic(hitNodes_[i], p, g)) return g;
  }
  return nullptr;
}

void UiSystem::Draw(Batch2D& b) {
  ui::Collect(rt_, nodes_);
  GlyphAtlas& atlas = GlyphAtlas::Get();
  ctx_.batch = &b;
  ctx_.white = atlas.whitePage();
  ctx_.whiteUV = atlas.whiteUV();
  ctx_.graphicsDrawn = 0;
  bool scissored = false;
  Rect current{};
  for (const ui::Node& n : nodes_) {
    // One scissor at a time: node clips are already intersected down the tree.
    if (n.clipped != scissored || (n.clipped && !(n.clip == current))) {
      if (scissored) b.PopScissor();
      scissored = n.clipped;
      current = n.clip;
      if (scissored) b.PushScissor(current);
    }
    // Skipped only after the scissor update, so the tracked clip state stays in step with the
    // batch.
    if (n.group.alpha <= 0) continue;
    const Mask* mask = nullptr;
    for (auto& c : n.obj->components()) {
      if (!mask) mask = ui::As<Mask>(c.get());
      auto* g = ui::As<Graphic>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      if (mask && mask->enabled() && !mask->showMaskGraphic) continue;
      b.SetEffect(g->grey() ? Effect2D::Grayscale : Effect2D::Normal);
      g->Draw(ctx_, n);
    }
  }
  // Leaves the batch without the grey effect or a scissor for whatever draws after the UI.
  b.SetEffect(Effect2D::Normal);
  if (scissored) b.PopScissor();
}

}  // namespace engine
