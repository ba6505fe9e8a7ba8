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
