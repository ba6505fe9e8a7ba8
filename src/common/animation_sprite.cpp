/*
 * Steps an image through a list of sprites by elapsed time. Start fetches the image and shows
 * frame 0, then Update adds up deltaTime and moves on one frame whenever m_Duration is reached,
 * until the run is stopped or a non-looping one ends. The frame count is taken in OnCreate, so
 * m_Frames has to be filled before that.
 */
#include "common/animation_sprite.h"

#include "engine/runtime.h"

namespace common {

ENGINE_REGISTER(AnimationSprite, "common::AnimationSprite") {
  t.Field("m_Frames", &AnimationSprite::m_Frames)
      .Field("m_Duration", &AnimationSprite::m_Duration)
      .Field("m_Loop", &AnimationSprite::m_Loop)
      .Field("m_AutoPlay", &AnimationSprite::m_AutoPlay)
      .Field("m_Idx", &AnimationSprite::m_Idx)
      .Field("m_Total", &AnimationSprite::m_Total)
      .Field("m_Stop", &AnimationSprite::m_Stop);
}

void AnimationSprite::OnCreate() {
  m_Idx = 0;
  m_Total = static_cast<int>(m_Frames.size());
}

void AnimationSprite::Start() {
  m_Img = GetComponent<engine::UiImage>();
  Show(0);
  if (m_AutoPlay) Reset(nullptr);
}

void AnimationSprite::PlayOnce(std::function<void()> callback) {
  Reset(std::move(callback));
  Show(0);
}

void AnimationSprite::Reset(std::function<void()> callback) {
  m_Idx = 0;
  m_ElapsedTime = 0;
  m_CompleteCallback = std::move(callback);
  m_Stop = false;
}

void AnimationSprite::Show(int idx) {
  if (!m_Img || idx < 0 || idx >= static_cast<int>(m_Frames.size())) return;
  if (m_Frames[idx]) m_Img->SetSprite(m_Frames[idx].asset);
}

void AnimationSprite::Update() {
  if (m_Stop || m_Total == 0) return;
  m_ElapsedTime += runtime()->time.deltaTime;
  if (m_ElapsedTime < m_Duration) return;
  // Keeps the remainder so the pace does not drift: at 0.1 s per frame, 0.13 s carries 0.03 s
  // over.
  m_ElapsedTime -= m_Duration;
  ++m_Idx;
  if (m_Idx >= m_Total) {
    if (m_Loop) {
      m_Idx = 0;
    } else {
      m_Idx = m_Total - 1;  // the last frame stays
      m_Stop = true;
      // Emptied before the call, so a callback that starts PlayOnce again does not lose the new
      // callback it sets.
      auto cb = std::move(m_CompleteCallback);
      m_CompleteCallback = nullptr;
      if (cb) cb();
      return;
    }
  }
  Show(m_Idx);
}

}  // namespace common
