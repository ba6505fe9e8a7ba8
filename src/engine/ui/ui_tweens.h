#pragma once
// Tweens of canvas components: colour and alpha fades, fill amounts, group
// fades. Each is linked to its component (it dies silently with it) and
// targets it, so tween::Kill(&image) stops them.
//
//   engine::tween::FillAmount(*m_imgTimer, 0.f, 30.f).SetEase(engine::Ease::Linear);
//   engine::tween::Fade(*group, 0.f, 0.2f).OnComplete([this] { gameObject()->SetActive(false); });
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::tween {

inline Tween Color(Graphic& g, engine::Color to, float duration) {
  return To([&g] { return g.color; }, [&g](engine::Color c) { g.color = c; }, to, duration).SetLink(&g);
}

// Only the alpha; a colour tween may run alongside.
inline Tween Fade(Graphic& g, float alpha, float duration) {
  return ToAlpha([&g] { return g.color; }, [&g](engine::Color c) { g.color = c; }, alpha, duration)
      .SetLink(&g);
}

inline Tween Fade(CanvasGroup& cg, float alpha, float duration) {
  return To([&cg] { return cg.alpha; }, [&cg](float a) { cg.alpha = a; }, alpha, duration).SetLink(&cg);
}

inline Tween FillAmount(UiImage& img, float to, float duration) {
  return To([&img] { return img.fillAmount; }, [&img](float f) { img.SetFillAmount(f); }, Clamp01(to),
            duration)
      .SetLink(&img);
}

}  // namespace engine::tween
