#pragma once
// Frame-by-frame sprite animation on an image: one frame every m_Duration
// seconds, looping or played once with a callback at the end.
#include <functional>
#include <vector>

#include "engine/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace common {

class AnimationSprite : public engine::Component {
  ENGINE_TYPE(AnimationSprite)
 public:
  engine::UiImage* m_Img = nullptr;  // the image on this object, taken when it starts
  std::vector<engine::AssetRef<engine::Sprite>> m_Frames;
  float m_Duration = 0.1f;  // seconds per frame
  bool m_Loop = false;
  bool m_AutoPlay = true;
  int m_Idx = 0;
  int m_Total = 0;
  float m_ElapsedTime = 0;
  bool m_Stop = true;
  std::function<void()> m_CompleteCallback;

  // From the first frame; callback once, when the last frame has had its
  // time (never while looping).
  void PlayOnce(std::function<void()> callback);
  void Stop() { m_Stop = true; }

  void OnCreate() override;
  void Start() override;
  void Update() override;

 private:
  void Reset(std::function<void()> callback);
  void Show(int idx);
};

}  // namespace common
