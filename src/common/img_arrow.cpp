/*
 * Swings the needle back and forth each frame until Stop freezes it, and reads the multiplier from
 * the angle it holds.
 */
#include "common/img_arrow.h"

#include "engine/runtime.h"

namespace common {

ENGINE_REGISTER(ImgArrow, "common::ImgArrow") {
  t.Field("m_Speed", &ImgArrow::m_Speed)
      .Field("m_rz", &ImgArrow::m_rz)
      .Field("m_Stop", &ImgArrow::m_Stop)
      .Property("Stoped", &ImgArrow::Stoped)
      .Property("CurTimes", &ImgArrow::GetCurTimes);
}

int ImgArrow::TimesAt(float a) {
  if (a < -24 || a > 24) return 2;
  if (a < -12 || a > 12) return 3;
  return 5;
}

int ImgArrow::Stop() {
  m_Stop = true;
  return GetCurTimes();
}

void ImgArrow::Swing(float dt) {
  m_rz += dt * m_Speed;
  // The angle is put back on the limit before the speed turns: at 35.5 with speed 80, a frame of
  // 0.016 s reaches 36.78, is set to 36 and swings back from there.
  if (m_rz > kMaxAngle) {
    m_rz = kMaxAngle;
    m_Speed = -m_Speed;
  } else if (m_rz < kMinAngle) {
    m_rz = kMinAngle;
    m_Speed = -m_Speed;
  }
  ApplyRotation();
}

void ImgArrow::Start() {
  m_RT = &transform();
  m_rz = kMinAngle;
  ApplyRotation();
}

void ImgArrow::Update() {
  if (m_Stop) return;
  Swing(runtime()->time.deltaTime);
}

void ImgArrow::ApplyRotation() {
  if (m_RT) m_RT->SetLocalEulerAngles({0, 0, m_rz});
}

}  // namespace common
