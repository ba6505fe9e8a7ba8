#pragma once
// The win layer's multiplier needle: it swings between -36 and +36 degrees
// until a watched video stops it, and the angle it stops at picks the
// multiplier (three zones of 24 degrees each, so each is hit a third of the
// time).
#include "engine/reflect.h"

namespace common {

class ImgArrow : public engine::Component {
  ENGINE_TYPE(ImgArrow)
 public:
  static constexpr float kMinAngle = -36.0f;
  static constexpr float kMaxAngle = 36.0f;

  // Degrees per second; the sign is the direction of the swing.
  float m_Speed = 80;
  engine::Transform* m_RT = nullptr;
  float m_rz = 0;
  bool m_Stop = false;

  bool Stoped() const { return m_Stop; }
  // The multiplier of an angle: 2 beyond ±24, 3 beyond ±12, else 5 (the
  // boundaries belong to the inner zone).
  static int TimesAt(float angle);
  int GetCurTimes() const { return TimesAt(m_rz); }
  // Fixes the needle where it is and gives that angle's multiplier.
  int Stop();
  // One frame of the swing: the angle moves by dt * speed and turns back at
  // either end.
  void Swing(float dt);

  void Start() override;
  void Update() override;

 private:
  void ApplyRotation();
};

}  // namespace common
