// The preview aids: the marker runs along +z until stopped, the camera flies
// its curve in its duration looking at the marker, then stops the marker.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "maze/preview.h"

namespace maze {
namespace {

using engine::Vec3;

TEST(MazePreview, TheCameraFliesItsCurveWatchingTheMarkerAndStopsItAtTheEnd) {
  engine::Runtime rt;
  engine::GameObject* marker = rt.CreateObject("marker");
  auto* move = marker->AddComponent<TestMove>();
  engine::GameObject* p1 = rt.CreateObject("p1");
  engine::GameObject* p2 = rt.CreateObject("p2");
  p1->transform().SetPosition({10, 5, 0});
  p2->transform().SetPosition({0, 5, 20});
  engine::GameObject* cam = rt.CreateObject("cam");
  cam->transform().SetPosition({0, 5, -10});
  auto* my = cam->AddComponent<MyCamera>();
  my->m_tPlayer = &marker->transform();
  my->m_tP1 = &p1->transform();
  my->m_tP2 = &p2->transform();
  my->m_Duration = 1;

  const Vec3 p0{0, 5, -10};
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  // Half way: on the curve, the marker 2.5 units on, the camera looking at it.
  const float t = my->m_Elapsed / my->m_Duration;
  const Vec3 on = QuadBezier(p0, {10, 5, 0}, {0, 5, 20}, t);
  EXPECT_NEAR(glm::length(cam->transform().position() - on), 0, 1e-3f);
  EXPECT_NEAR(marker->transform().position().z, 30 * TestMove::kSpeed / 60.f, 0.1f);
  const Vec3 look = glm::normalize(marker->transform().position() - cam->transform().position());
  EXPECT_GT(glm::dot(look, cam->transform().forward()), 0.999f);
  EXPECT_FALSE(my->m_End);

  for (int i = 0; i < 40; ++i) rt.Frame(1 / 60.f);
  EXPECT_TRUE(my->m_End);
  EXPECT_FALSE(move->m_Moving);
  EXPECT_NEAR(glm::length(cam->transform().position() - Vec3(0, 5, 20)), 0, 1e-3f);
  const float stoppedAt = marker->transform().position().z;
  rt.Frame(1 / 60.f);
  EXPECT_EQ(marker->transform().position().z, stoppedAt);
}

TEST(MazePreview, ACameraWithoutItsPointsStaysWhereItIs) {
  engine::Runtime rt;
  engine::GameObject* cam = rt.CreateObject("cam");
  cam->transform().SetPosition({1, 2, 3});
  auto* my = cam->AddComponent<MyCamera>();
  for (int i = 0; i < 10; ++i) rt.Frame(1 / 60.f);
  EXPECT_TRUE(my->m_End);
  EXPECT_EQ(cam->transform().position(), Vec3(1, 2, 3));
}

TEST(MazePreview, TheCurveStartsAndEndsOnItsEndPoints) {
  const Vec3 a{0, 0, 0}, b{4, 4, 0}, c{8, 0, 0};
  EXPECT_EQ(QuadBezier(a, b, c, 0), a);
  EXPECT_EQ(QuadBezier(a, b, c, 1), c);
  EXPECT_EQ(QuadBezier(a, b, c, 0.5f), Vec3(4, 2, 0));
}

}  // namespace
}  // namespace maze
