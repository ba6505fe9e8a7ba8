#include "maze/preview.h"

#include "common/my_log.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"

namespace maze {

using engine::Vec3;

Vec3 QuadBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

void TestMove::Update() {
  if (!m_Moving) return;
  transform().Translate(Vec3(0, 0, kSpeed * runtime()->time.deltaTime), /*worldSpace=*/true);
}

void MyCamera::OnCreate() {
  if (engine::Renderer* r = engine::Renderer::Current()) r->targetFrameRate = 60;
}

void MyCamera::Start() {
  if (!m_tPlayer || !m_tP1 || !m_tP2) {
    common::MyLog::Warn("MyCamera: the player or a control point is not set; the preview camera stays");
    m_End = true;
    return;
  }
  transform().LookAt(m_tPlayer->position());
  m_P0 = transform().position();
  m_P1 = m_tP1->position();
  m_P2 = m_tP2->position();
  m_Elapsed = 0;
  m_Ready = true;
}

void MyCamera::LateUpdate() {
  if (!m_Ready || m_End) return;
  const float duration = m_Duration > 0 ? m_Duration : 1e-6f;
  m_Elapsed += runtime()->time.deltaTime;
  const float t = std::min(m_Elapsed / duration, 1.0f);
  transform().SetPosition(QuadBezier(m_P0, m_P1, m_P2, t));
  transform().LookAt(m_tPlayer->position());
  if (t >= 1) {
    m_End = true;
    if (auto* move = m_tPlayer->gameObject()->GetComponent<TestMove>()) move->StopMove();
  }
}

ENGINE_REGISTER(TestMove, "maze::TestMove") { t.Field("m_Moving", &TestMove::m_Moving); }
ENGINE_REGISTER(MyCamera, "maze::MyCamera") {
  t.Field("m_tPlayer", &MyCamera::m_tPlayer)
      .Field("m_tP1", &MyCamera::m_tP1)
      .Field("m_tP2", &MyCamera::m_tP2)
      .Field("m_Duration", &MyCamera::m_Duration)
      .Field("m_End", &MyCamera::m_End);
}
ENGINE_REGISTER(TestAccepted, "maze::TestAccepted") {}
ENGINE_REGISTER(TestChangeSceneCamera, "maze::TestChangeSceneCamera") {}

}  // namespace maze
