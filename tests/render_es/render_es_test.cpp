// The phone's path on the desktop: the same renderer, shaders and overlay
// on an OpenGL ES 3.0 context (its own executable, since a process keeps one
// context for its tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/render_demo.h"

namespace engine {
namespace {

// Opens one offscreen ES window before the first test runs and deletes it after the last.
// GoogleTest runs SetUp and TearDown; a failed Open only clears ok, so the tests assert ok before
// building a renderer. Each test then makes its own Runtime and Renderer on that shared context,
// runs frames, and judges the result by reading pixels back.
class EsContext : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = new Window;
    ok = window->Open({.gles = true});
  }
  void TearDown() override { delete window; }
  static inline Window* window = nullptr;
  static inline bool ok = false;
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new EsContext);

float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

TEST(RenderEs, TheDemoSceneDrawsWithTheEsShaders) {
  ASSERT_TRUE(EsContext::ok);
  ASSERT_TRUE(gl::IsES());
  EXPECT_EQ(std::string(gl::VersionHeader()).rfind("#version 300 es", 0), 0u);
  Runtime rt;
  Renderer r(rt, true);
  demo::RegisterRenderDemo(rt);
  rt.LoadScene("render_demo");
  for (int i = 0; i < 5; ++i) rt.Frame(1 / 60.f);
  ASSERT_TRUE(r.SaveScreenshot(std::string(PASTIME_BINARY_DIR) + "/render_demo_es.png"));
  // Pixel y counts up from the bottom, so in an 800-high view 790 is ten pixels below the top
  // edge.
  Color sky = r.ReadPixel(225, 790);
  EXPECT_NEAR(sky.b, demo::RenderDemo::kSky.b, 0.02f);
  Camera* cam = Camera::main();
  Light* sun = rt.FindFirst<Light>();
  Vec3 d = glm::normalize(sun->direction());
  Vec3 mid = demo::RenderDemo::kPillar + Vec3(0, demo::RenderDemo::kPillarHeight / 2, 0);
  // Follows the light from the pillar's middle down to y = 0. With mid.y = 2 and d.y = -0.5 the
  // factor is 4, and 2 + 4 * -0.5 = 0. The light must point downwards.
  Vec3 shadow = mid + d * (mid.y / -d.y);
  // The cross product is horizontal and perpendicular to the light, so this point lies on the same
  // ground, 1.5 units beside the shadow's centre line.
  Vec3 lit = shadow + glm::normalize(glm::cross(Vec3(0, 1, 0), Vec3(d.x, 0, d.z))) * 1.5f;
  Vec3 s1 = cam->WorldToScreenPoint(shadow), s2 = cam->WorldToScreenPoint(lit);
  EXPECT_LT(Luma(r.ReadPixel(int(s1.x), int(s1.y))), Luma(r.ReadPixel(int(s2.x), int(s2.y))) * 0.8f);
}

TEST(RenderEs, TheBatchAndTheOverlayDraw) {
  ASSERT_TRUE(EsContext::ok);
  Runtime rt;
  Renderer r(rt, true);
  Overlay ov(rt, EsContext::window, &r);
  ASSERT_TRUE(ov.available());
  ov.devMode = true;
  ov.cjkFont = false;
  struct Probe : Component {
    void OnOverlay() override { overlay::Box({0, 0, 50, 50}, {1, 0, 1, 1}); }
  };
  rt.CreateObject("p")->AddComponent<Probe>();
  r.AddPass(0, [](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 1, 1});
    f.batch->PushScissor({100, 100, 10, 10});
    f.batch->Quad({0, 0, 450, 800}, {1, 1, 1, 1});
    f.batch->PopScissor();
  });
  rt.Frame(1 / 60.f);
  EXPECT_EQ(r.ReadPixel(105, 105), (Color{1, 1, 1, 1}));
  EXPECT_EQ(r.ReadPixel(300, 300).b, 1.f);
  // Red 1 with green 0 tells the box from both the blue backdrop and the white quad.
  Color box = r.ReadPixel(10, 790);
  EXPECT_EQ(box.r, 1.f);
  EXPECT_EQ(box.g, 0.f);
}

}  // namespace
}  // namespace engine
