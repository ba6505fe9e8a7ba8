// Rendering: the window and context offscreen, the 2D batch, read-back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// One offscreen window for the whole suite: contexts are slow to make.
class Offscreen : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = new Window;
    ok = window->Open({});
  }
  void TearDown() override { delete window; }
  static inline Window* window = nullptr;
  static inline bool ok = false;
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Offscreen);

bool Near(Color a, Color b, float eps = 2.5f / 255) {
  return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

TEST(Batch2D, DrawsQuadsInScreenPixelsFromTheBottomLeft) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  r.AddPass(0, [](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 1, 1});
    f.batch->Quad({10, 20, 30, 40}, {1, 0, 0, 1});
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(15, 25), {1, 0, 0}));
  EXPECT_TRUE(Near(r.ReadPixel(45, 65), {0, 0, 1}));
  EXPECT_TRUE(Near(r.ReadPixel(15, 65), {0, 0, 1}));
  EXPECT_EQ(r.stats().batchDrawCalls, 1);
}

}  // namespace
}  // namespace engine

#include "render_demo.h"

namespace engine {
namespace {

float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

TEST(RenderDemo, SkyFloorAndAShadowDarkerThanTheLitFloorBesideIt) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  demo::RegisterRenderDemo(rt);
  rt.LoadScene("render_demo");
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  ASSERT_TRUE(r.SaveScreenshot(std::string(PASTIME_BINARY_DIR) + "/render_demo.png"));

  EXPECT_TRUE(Near(r.ReadPixel(225, 790), demo::RenderDemo::kSky)) << "sky at the top";

  // Where the light through the pillar's middle meets the floor, and a point
  // of floor a little to the side of it.
  Camera* cam = Camera::main();
  Light* sun = rt.FindFirst<Light>();
  ASSERT_TRUE(cam && sun);
  Vec3 d = glm::normalize(sun->direction());
  Vec3 mid = demo::RenderDemo::kPillar + Vec3(0, demo::RenderDemo::kPillarHeight / 2, 0);
  Vec3 shadow = mid + d * (mid.y / -d.y);
  Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), Vec3(d.x, 0, d.z)));
  Vec3 lit = shadow + side * 1.5f;
  Vec3 s1 = cam->WorldToScreenPoint(shadow), s2 = cam->WorldToScreenPoint(lit);
  Color inShadow = r.ReadPixel(int(s1.x), int(s1.y)), onFloor = r.ReadPixel(int(s2.x), int(s2.y));
  EXPECT_LT(Luma(inShadow), Luma(onFloor) * 0.8f) << "shadow at " << s1.x << "," << s1.y << " vs floor at "
                                                   << s2.x << "," << s2.y;
  EXPECT_GT(Luma(onFloor), Luma(demo::RenderDemo::kFloor) * 0.7f);
  EXPECT_LT(r.stats().sceneDrawCalls, 12) << "the board is batched";
}

}  // namespace
}  // namespace engine
