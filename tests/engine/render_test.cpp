// Rendering: the window and context offscreen, the 2D batch, read-back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/platform/display.h"
#include "engine/platform/play_area.h"
#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/render/gl.h"
#include "engine/render/material.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/template.h"

namespace engine {
namespace {

// One offscreen window for the whole suite: contexts are slow to make.
class Offscreen : public ::testing::Environment {
 public:
  // The driver must be chosen before SDL opens a window, so the variable is set first, overwriting
  // any value already there. A failed Open is only recorded in ok. Tests that need a context
  // assert on it, and those with a null renderer can still run.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = new Window;
    ok = window->Open({});
  }
  void TearDown() override { delete window; }
  static inline Window* window = nullptr;
  static inline bool ok = false;
};
// Runs during static initialisation, so the environment is registered before the tests start.
// googletest takes ownership of the object and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Offscreen);

// Compares red, green and blue but not alpha. The default tolerance lets an 8-bit channel be two
// steps off, which absorbs rounding in blending and read-back.
bool Near(Color a, Color b, float eps = 2.5f / 255) {
  return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

TEST(Batch2D, DrawsQuadsInScreenPixelsFromTheBottomLeft) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  // Declared after the runtime it refers to, so it is destroyed before it. The other tests keep
  // the same order.
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  r.AddPass(0, [](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 1, 1});
    // Covers x 10 to 40 and y 20 to 60 and is drawn over the blue. The probes below take a point
    // inside, one past its top right corner, and one straight above its top edge at y 65, which
    // would turn red if y ran from the top.
    f.batch->Quad({10, 20, 30, 40}, {1, 0, 0, 1});
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(15, 25), {1, 0, 0}));
  EXPECT_TRUE(Near(r.ReadPixel(45, 65), {0, 0, 1}));
  EXPECT_TRUE(Near(r.ReadPixel(15, 65), {0, 0, 1}));
  // Both quads share texture, scissor and effect, so they merge into one call.
  EXPECT_EQ(r.stats().batchDrawCalls, 1);
}

}  // namespace
}  // namespace engine

#include "render_demo.h"

namespace engine {
namespace {

// Brightness as one number, so that shadow and floor can be compared as a ratio. The weights add
// up to 1: white gives 1 and black 0.
float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Where the light through the pillar's middle meets the floor, and a point
// of floor a little to the side of it, in screen pixels.
std::pair<Vec3, Vec3> ShadowAndLitFloor(Runtime& rt) {
  // Needs the demo scene loaded, since the camera and the light are looked up in it. The results
  // are in the units of the runtime's screen size, which these tests use directly as frame pixels.
  Camera* cam = Camera::main();
  Light* sun = rt.FindFirst<Light>();
  Vec3 d = glm::normalize(sun->direction());
  Vec3 mid = demo::RenderDemo::kPillar + Vec3(0, demo::RenderDemo::kPillarHeight / 2, 0);
  // Follows the light from the pillar's middle down to y = 0. With the sun pitched 50 degrees, d.y
  // is about -0.766 and mid.y is 1, so the ray is about 1.31 long and lands about 0.84 from the
  // pillar's axis. This needs a light that points downwards.
  Vec3 shadow = mid + d * (mid.y / -d.y);
  // Horizontal and at right angles to the light's ground direction, so a step along it leaves the
  // shadow sideways. The 1.5 units used below clear the 0.6 wide pillar's shadow with room to
  // spare.
  Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), Vec3(d.x, 0, d.z)));
  return {cam->WorldToScreenPoint(shadow), cam->WorldToScreenPoint(shadow + side * 1.5f)};
}

TEST(RenderDemo, AWideFloorDoesNotThinTheShadowsOut) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  demo::RegisterRenderDemo(rt);
  rt.LoadScene("render_demo");
  // Done after loading, because the scene builder itself sets the floor's scale to 2. The pillar
  // and the sun stay as they were, so the same shadow point still applies.
  rt.Find("Floor")->transform().SetLocalScale({80, 1, 80});  // 800 units across
  rt.Frame(1 / 60.f);
  auto [s1, s2] = ShadowAndLitFloor(rt);
  // The shadow must take at least a fifth off the floor's brightness, so a shadow that is merely
  // faint fails.
  EXPECT_LT(Luma(r.ReadPixel(int(s1.x), int(s1.y))), Luma(r.ReadPixel(int(s2.x), int(s2.y))) * 0.8f);
}

TEST(RenderDemo, SkyFloorAndAShadowDarkerThanTheLitFloorBesideIt) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  demo::RegisterRenderDemo(rt);
  rt.LoadScene("render_demo");
  // Half a second of frames, so the burst, whose particles live 2 seconds, has spread and is still
  // visible in the saved picture.
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  ASSERT_TRUE(r.SaveScreenshot(std::string(PASTIME_BINARY_DIR) + "/render_demo.png"));

  // Read-back counts y from the bottom, so 790 is ten pixels below the top of an 800 pixel frame.
  EXPECT_TRUE(Near(r.ReadPixel(225, 790), demo::RenderDemo::kSky)) << "sky at the top";

  auto [s1, s2] = ShadowAndLitFloor(rt);
  Color inShadow = r.ReadPixel(int(s1.x), int(s1.y)), onFloor = r.ReadPixel(int(s2.x), int(s2.y));
  EXPECT_LT(Luma(inShadow), Luma(onFloor) * 0.8f)
      << "shadow at " << s1.x << "," << s1.y << " vs floor at " << s2.x << "," << s2.y;
  // Guards the comparison above: the reference point must itself be well lit, not just brighter
  // than the shadow.
  EXPECT_GT(Luma(onFloor), Luma(demo::RenderDemo::kFloor) * 0.7f);
  // The board alone has 16 pieces, each with its own material copy, so drawing them one by one
  // would already go past this limit.
  EXPECT_LT(r.stats().sceneDrawCalls, 12) << "the board is batched";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// ---------------- 2D batch ----------------

TEST(Batch2D, ScissorClipsAndNestedScissorsIntersect) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  r.AddPass(0, [](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 0, 1});
    // The outer scissor covers 100 to 200 on both axes, the inner one x 150 to 450 at full height.
    // What they share is x 150 to 200 and y 100 to 200, the rectangle expected below.
    f.batch->PushScissor({100, 100, 100, 100});
    f.batch->PushScissor({150, 0, 300, 800});
    EXPECT_EQ(f.batch->scissor(), (Rect{150, 100, 50, 100}));
    f.batch->Quad({0, 0, 450, 800}, {1, 1, 1, 1});
    // One pop for each push, so no clipping is left on the batch when the pass ends.
    f.batch->PopScissor();
    f.batch->PopScissor();
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(175, 150), {1, 1, 1}));
  // Inside the outer rectangle but left of x 150. The next probe is the reverse case: inside the
  // inner one but above y 200.
  EXPECT_TRUE(Near(r.ReadPixel(125, 150), {0, 0, 0})) << "outside the inner scissor";
  EXPECT_TRUE(Near(r.ReadPixel(175, 250), {0, 0, 0})) << "outside the outer scissor";
}

TEST(Batch2D, TexturesTopRowFirstGreyEffectAndAlphaBlending) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  // 1x2: red on top, green below.
  const uint8_t px[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  auto tex = Texture::FromRGBA(1, 2, px);
  // Nearest sampling keeps the two rows as flat halves. With blending between texels the probes at
  // y 90 and y 10 could read a mix of red and green.
  tex->filter = Texture::Filter::Nearest;
  r.AddPass(0, [&](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 1, 1});
    f.batch->Quad({0, 0, 100, 100}, {1, 1, 1, 1}, tex.get());
    // The effect holds for the quads that follow until it is set again, so it goes back to Normal
    // before the blended quad.
    f.batch->SetEffect(Effect2D::Grayscale);
    f.batch->Quad({200, 0, 100, 100}, {1, 0, 0, 1});
    f.batch->SetEffect(Effect2D::Normal);
    f.batch->Quad({300, 300, 100, 100}, {1, 1, 1, 0.5f});
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(50, 90), {1, 0, 0})) << "the top row of the image at the top";
  EXPECT_TRUE(Near(r.ReadPixel(50, 10), {0, 1, 0}));
  Color grey = r.ReadPixel(250, 50);
  // Pure red turns into its luminance weight, 0.299, in all three channels.
  EXPECT_TRUE(Near(grey, {0.299f, 0.299f, 0.299f}, 3.f / 255)) << grey.r << " " << grey.g;
  // Half of white plus half of blue: red and green are 0.5 * 1 + 0.5 * 0 = 0.5, and blue is 0.5 +
  // 0.5 = 1.
  EXPECT_TRUE(Near(r.ReadPixel(350, 350), {0.5f, 0.5f, 1}, 3.f / 255)) << "half white over blue";
}

TEST(Batch2D, AlphaOnlyTexturesDrawAsTintedWhiteWithTheirCoverage) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  // 3x2 coverage: opaque, half, clear on top; clear below, then a region
  // written later (an odd width, so rows are not four-byte aligned).
  auto tex = Texture::AlphaOnly(3, 2, "coverage");
  EXPECT_TRUE(tex->alphaOnly());
  ASSERT_EQ(tex->pixels().size(), 6u) << "one byte a texel";
  EXPECT_EQ(tex->pixels()[4], 0) << "starts clear";
  const uint8_t top[3] = {255, 128, 0};
  tex->UpdateRegion(0, 0, 3, 1, top);
  tex->filter = Texture::Filter::Nearest;
  const uint8_t later = 255;
  r.AddPass(0, [&](const FrameInfo& f) {
    f.batch->Quad({0, 0, 450, 800}, {0, 0, 1, 1});
    f.batch->Quad({0, 0, 300, 200}, {1, 0, 0, 1}, tex.get());
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(50, 150), {1, 0, 0})) << "full coverage: the tint";
  EXPECT_TRUE(Near(r.ReadPixel(150, 150), {0.5f, 0, 0.5f}, 3.f / 255)) << "half coverage over blue";
  EXPECT_TRUE(Near(r.ReadPixel(250, 150), {0, 0, 1})) << "no coverage";
  EXPECT_TRUE(Near(r.ReadPixel(250, 50), {0, 0, 1}));
  tex->UpdateRegion(2, 1, 1, 1, &later);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(250, 50), {1, 0, 0})) << "an edit after the first upload shows";
  EXPECT_TRUE(Near(r.ReadPixel(50, 150), {1, 0, 0}));
}

TEST(Batch2D, MergesRunsOfOneStateIntoOneDrawCall) {
  // Runs without GL too: the null renderer counts what it would draw.
  auto a = Texture::FromRGBA(1, 1, nullptr), b = Texture::FromRGBA(1, 1, nullptr);
  // A new call starts wherever the texture or the scissor changes from one quad to the next.
  // Alternating 1, 2, 1, 2 therefore costs 4 calls, while 1, 1, 2, 2 costs 2: quads are not
  // reordered to save calls. In the clipped case quad 0 is free and quads 1 and 2 share the
  // scissor, which makes 2. No quads make no call.
  struct Case {
    std::vector<int> textures;  // 0: none, 1: a, 2: b
    int clipAt;                 // index from which a scissor applies, -1 none
    int expected;
  } cases[] = {
      {{1, 1, 1, 1}, -1, 1}, {{1, 2, 1, 2}, -1, 4}, {{1, 1, 2, 2}, -1, 2}, {{0, 0, 0}, 1, 2}, {{}, -1, 0},
  };
  for (const Case& c : cases) {
    // A fresh runtime and renderer for each case, so no count carries over.
    Runtime rt;
    Renderer r(rt, false);
    r.AddPass(0, [&](const FrameInfo& f) {
      for (size_t i = 0; i < c.textures.size(); ++i) {
        if (int(i) == c.clipAt) f.batch->PushScissor({0, 0, 10, 10});
        const Texture* t = c.textures[i] == 1 ? a.get() : c.textures[i] == 2 ? b.get() : nullptr;
        f.batch->Quad({float(i), 0, 1, 1}, {1, 1, 1, 1}, t);
      }
      // Pops only where the loop pushed: a clipAt of -1 never matches an index.
      if (c.clipAt >= 0) f.batch->PopScissor();
    });
    rt.Frame(1 / 60.f);
    EXPECT_EQ(r.stats().batchDrawCalls, c.expected) << c.textures.size() << " quads, clip at " << c.clipAt;
  }
}

TEST(Batch2D, DrawsInPointerSpaceOnADenserFrame) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  // The batch works in the units of the pointer, 225 by 400 here, and the frame has twice as many
  // pixels each way. Passes therefore draw in the same coordinates whatever the density.
  rt.input.screenSize = {225, 400};  // a frame of twice the density
  r.SetFrameSize(450, 800);
  r.AddPass(0, [](const FrameInfo& f) {
    EXPECT_EQ(f.batch->screenSize(), Vec2(225, 400));
    f.batch->Quad({0, 0, 225, 400}, {0, 0, 1, 1});
    // Becomes x and y 200 to 220 in frame pixels. The probe at 210 is inside it and the one at 190
    // outside. An unscaled scissor would cover 100 to 110 and miss 210.
    f.batch->PushScissor({100, 100, 10, 10});
    f.batch->Quad({0, 0, 225, 400}, {1, 1, 1, 1});
    f.batch->PopScissor();
  });
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(210, 210), {1, 1, 1})) << "the scissor in frame pixels";
  EXPECT_TRUE(Near(r.ReadPixel(190, 190), {0, 0, 1}));
  EXPECT_TRUE(Near(r.ReadPixel(440, 790), {0, 0, 1})) << "the full-screen quad fills the frame";
}

TEST(Batch2D, MeshDropsTrianglesWithBadIndices) {
  Runtime rt;
  Renderer r(rt, false);
  r.AddPass(0, [](const FrameInfo& f) {
    Vertex2D v[3] = {{{0, 0}, {0, 0}, {}}, {{1, 0}, {0, 0}, {}}, {{0, 1}, {0, 0}, {}}};
    // The second triangle names vertex 7 of 3 and is dropped on its own. The first is still drawn
    // and accounts for the one call counted.
    uint32_t idx[6] = {0, 1, 2, 0, 1, 7};
    f.batch->Mesh(v, 3, idx, 6);
    uint32_t bad[3] = {5, 6, 7};
    // The cast only supplies a texture address different from the first mesh's, which has none. If
    // a triangle got through, it would open a second run and the count would be 2.
    f.batch->Mesh(v, 3, bad, 3, reinterpret_cast<const Texture*>(&f));  // all dropped: no draw call
  });
  rt.Frame(1 / 60.f);
  EXPECT_EQ(r.stats().batchDrawCalls, 1);
}

// ---------------- passes, null renderer, read-back ----------------

TEST(Renderer, PassesRunInOrderAndCanBeRemoved) {
  Runtime rt;
  Renderer r(rt, false);
  std::string order;
  r.AddPass(10, [&](const FrameInfo&) { order += "b"; });
  // Added second but with the lower order, so it runs first. The two passes of order 10 keep the
  // order in which they were added, giving "abc". The returned handle is what RemovePass takes.
  int h = r.AddPass(5, [&](const FrameInfo&) { order += "a"; });
  r.AddPass(10, [&](const FrameInfo& f) {
    order += "c";
    // Passes run without a context too, and the batch they get is still usable. Code that calls GL
    // directly has to look at this flag.
    EXPECT_FALSE(f.gl);
    EXPECT_NE(f.batch, nullptr);
  });
  rt.Frame(1 / 60.f);
  EXPECT_EQ(order, "abc");
  r.RemovePass(h);
  order.clear();
  rt.Frame(1 / 60.f);
  EXPECT_EQ(order, "bc");
}

TEST(Renderer, NullRendererReadsNothingAndScreenshotFailsWithALogLine) {
  Runtime rt;
  Renderer r(rt, false);
  rt.Frame(1 / 60.f);
  // Without a frame to read, a single pixel comes back as transparent black and the whole image as
  // empty, with no error raised.
  EXPECT_EQ(r.ReadPixel(1, 1), (Color{0, 0, 0, 0}));
  EXPECT_TRUE(r.ReadPixels().rgba.empty());
  // Emptied just before the call, so a match on the path can only come from this failure.
  Log::ClearCapture();
  EXPECT_FALSE(r.SaveScreenshot("/tmp/never.png"));
  EXPECT_TRUE(Log::Contains("/tmp/never.png"));
}

TEST(Renderer, ScreenshotIsAPngOfTheFrameTopRowFirst) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  rt.input.screenSize = {40, 60};
  r.SetFrameSize(40, 60);
  r.AddPass(0, [](const FrameInfo& f) {
    f.batch->Quad({0, 0, 40, 60}, {0, 0, 1, 1});
    // Covers y 50 to 60 of a 60 high frame. Batch coordinates start at the bottom while image rows
    // start at the top, so this band has to end up in the file's first rows.
    f.batch->Quad({0, 50, 40, 10}, {1, 0, 0, 1});  // the top band
  });
  rt.Frame(1 / 60.f);
  std::string path = std::string(PASTIME_BINARY_DIR) + "/render_shot_test.png";
  ASSERT_TRUE(r.SaveScreenshot(path));
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  std::string err;
  // Decodes the saved file again, so the test checks what is on disk and not the renderer's own
  // memory.
  auto tex = Texture::FromImage(bytes, path, err);
  ASSERT_TRUE(tex) << err;
  EXPECT_EQ(tex->width(), 40);
  EXPECT_EQ(tex->height(), 60);
  EXPECT_EQ(tex->pixels()[0], 255) << "red in the first row";
  // Four bytes a pixel: the last row starts at 59 * 40 * 4 = 9440, and blue is two bytes further
  // on.
  EXPECT_EQ(tex->pixels()[size_t(59 * 40) * 4 + 2], 255) << "blue in the last row";
}

// ---------------- cameras ----------------

TEST(Camera, WorldAndScreenPointsConvertBothWays) {
  Runtime rt;
  // Twice as wide as high. Case screen values are x and y from the bottom left, and z is the
  // distance along the view, not the length of the line to the point.
  rt.input.screenSize = {200, 100};
  auto* o = rt.CreateObject("cam");
  auto* cam = o->AddComponent<Camera>();
  // With 90 degrees the view reaches as far up as it is deep: at depth 1 the half height is 1 and
  // the half width 2, so (2, 1, 1) is the top right corner. At depth 2 both double, and (-4, -2,
  // 2) is the bottom left one.
  cam->fieldOfView = 90;
  struct Case {
    bool ortho;
    Vec3 world, screen;
  } cases[] = {
      {false, {0, 0, 5}, {100, 50, 5}}, {false, {2, 1, 1}, {200, 100, 1}},  // tan(45°) = 1, aspect 2
      {false, {-4, -2, 2}, {0, 0, 2}},  {true, {0, 0, 3}, {100, 50, 3}},
      {true, {10, -5, 7}, {200, 0, 7}},  // orthographic size 5, aspect 2
  };
  for (const Case& c : cases) {
    // One camera switches projection between cases, so the conversions must use the current
    // setting.
    cam->orthographic = c.ortho;
    Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
    // Feeds the expected screen point back, depth included, and must return to the world point it
    // came from.
    Vec3 w = cam->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(glm::length(w - c.world), 0, 1e-3f) << c.ortho << " " << c.world.x;
  }
}

TEST(Camera, ConversionsFollowTheCameraPoseAndRaysStartOnTheNearPlane) {
  Runtime rt;
  rt.input.screenSize = {450, 800};
  auto* o = rt.CreateObject("cam");
  o->transform().SetPosition({0, 20, -10});
  o->transform().SetEulerAngles({60, 0, 0});
  auto* cam = o->AddComponent<Camera>();
  // A point straight ahead must land in the middle of the 450 by 800 screen whatever the pose,
  // with its distance of 12 as depth.
  Vec3 target = o->transform().position() + o->transform().forward() * 12.f;
  Vec3 s = cam->WorldToScreenPoint(target);
  EXPECT_NEAR(s.x, 225, 1e-2f);
  EXPECT_NEAR(s.y, 400, 1e-2f);
  EXPECT_NEAR(s.z, 12, 1e-3f);
  Ray ray = cam->ScreenPointToRay({225, 400});
  EXPECT_NEAR(glm::length(ray.direction - o->transform().forward()), 0, 1e-4f);
  // Projects the ray's start onto the view axis: it lies one near plane distance in front of the
  // camera, not at the camera itself.
  EXPECT_NEAR(glm::dot(ray.origin - o->transform().position(), o->transform().forward()), cam->nearClipPlane,
              1e-4f);
  // A ray through any point passes through the world point seen there.
  Vec3 p{3, 0, 4};
  Vec3 sp = cam->WorldToScreenPoint(p);
  Ray r2 = cam->ScreenPointToRay({sp.x, sp.y});
  Vec3 toP = p - r2.origin;
  // The direction has length 1, so the cross product's length is the distance from p to the ray's
  // line. Zero means that the ray meets p.
  EXPECT_NEAR(glm::length(glm::cross(toP, r2.direction)), 0, 1e-2f);
  EXPECT_GT(sp.z, 0);
  // Ten units behind on the z axis, which on an axis pitched 60 degrees is a depth of -10 * cos 60
  // = -5. Callers can tell a point behind the camera by this sign.
  EXPECT_LT(cam->WorldToScreenPoint({0, 20, -20}).z, 0) << "behind the camera";
}

TEST(Camera, MainPrefersTheTaggedCameraAndSkipsDisabledOnes) {
  Runtime rt;
  auto* a = rt.CreateObject("a")->AddComponent<Camera>();
  auto* bo = rt.CreateObject("b");
  auto* b = bo->AddComponent<Camera>();
  // With no tagged camera, an enabled untagged one serves. The choice follows each later change of
  // tag, enabled state and lifetime, and ends in null when only a disabled camera is left.
  EXPECT_EQ(Camera::main(), a);
  bo->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), a);
  rt.DestroyImmediate(a->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

// ---------------- materials ----------------

TEST(Material, OwnCopiesChangeOneRendererSharedOnesChangeAll) {
  Runtime rt;
  auto shared = std::make_shared<Material>();
  shared->color = {0, 1, 0, 1};
  auto* a = rt.CreateObject("a")->AddComponent<MeshRenderer>();
  auto* b = rt.CreateObject("b")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call to material() gives this renderer a private copy, and the red goes there.
  // Reading through sharedMaterial() makes no copy, which is why the checks on b use it.
  a->material()->color = {1, 0, 0, 1};
  EXPECT_EQ(b->sharedMaterial()->color, (Color{0, 1, 0, 1})) << "the neighbour keeps its colour";
  EXPECT_EQ(shared->color, (Color{0, 1, 0, 1}));
  // After the copy is made, both accessors lead to the same object, so repeated calls neither copy
  // again nor lose earlier edits.
  EXPECT_EQ(a->material(), a->sharedMaterial().get()) << "one copy, made once";
  // Editing the shared object reaches b, which still points at it, but not a, which left it when
  // its copy was made.
  shared->color = {0, 0, 1, 1};
  EXPECT_EQ(b->sharedMaterial()->color, (Color{0, 0, 1, 1})) << "sharing on purpose";
  EXPECT_EQ(a->sharedMaterial()->color, (Color{1, 0, 0, 1}));
}

TEST(Material, SubMeshesTakeTheirOwnMaterialAndTheLastRepeats) {
  Runtime rt;
  auto* r = rt.CreateObject("a")->AddComponent<MeshRenderer>();
  // A renderer that was given no material falls back to the common default instead of returning
  // null.
  EXPECT_EQ(r->MaterialFor(0), Material::Default().get());
  auto m0 = std::make_shared<Material>(), m1 = std::make_shared<Material>();
  r->SetSharedMaterials({m0, m1});
  EXPECT_EQ(r->MaterialFor(0), m0.get());
  EXPECT_EQ(r->MaterialFor(1), m1.get());
  // An index past the end of the list takes the last entry, so a mesh may have more sub-meshes
  // than the renderer has materials.
  EXPECT_EQ(r->MaterialFor(5), m1.get());
}

class RenderFiles : public ::testing::Test {
 protected:
  // Builds an asset folder for each test and points the loaders at it. The process id in the name
  // keeps test processes that run side by side out of each other's files.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "tex");
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Two by two pixels: red and green on top, blue and white below. The last argument is the row
    // stride, 2 pixels of 4 bytes.
    stbi_write_png((dir / "tex/checker.png").c_str(), 2, 2, 4, px, 8);
    std::ofstream(dir / "bad.png") << "not an image";
    RenderAssets::SetRoot(dir.string());
    RenderAssets::RegisterResolvers();
  }
  // The asset root and cache are static and outlive the fixture. Both are reset, so a later test
  // neither looks in the removed folder nor gets a texture that an earlier one already used.
  void TearDown() override {
    RenderAssets::SetRoot(".");
    RenderAssets::ClearCache();
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next line reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::filesystem::path dir;
};

TEST_F(RenderFiles, MaterialRecordsParseAndBadOnesNameTheFileAndField) {
  Write("good.json", R"({"color": "#FF000080", "texture": "tex/checker.png", "offset": [0.5, 0],
                         "scale": [2, 2], "blend": "alpha", "lit": false})");
  std::string err;
  auto m = std::static_pointer_cast<Material>(AssetResolvers::Resolve("material", "good.json", err));
  ASSERT_TRUE(m) << err;
  // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.5.
  EXPECT_NEAR(m->color.a, 128 / 255.f, 1e-3f);
  ASSERT_TRUE(m->mainTexture);
  EXPECT_EQ(m->mainTexture->width(), 2);
  EXPECT_EQ(m->textureOffset, Vec2(0.5f, 0));
  EXPECT_EQ(m->textureScale, Vec2(2, 2));
  EXPECT_EQ(m->blend, Material::Blend::Alpha);
  EXPECT_FALSE(m->lit);
  EXPECT_EQ(AssetResolvers::Resolve("material", "good.json", err), m) << "one shared object per key";

  // Each record is rejected with a null result and a log line that holds both the file's name and
  // the text in says. The last two differ in kind, valid JSON that is not an object and JSON that
  // breaks off, but get the same message.
  struct Bad {
    const char* text;
    const char* says;
  } bad[] = {
      {R"({"blend": "glass"})", "blend"},
      {R"({"colour": "#FFFFFF"})", "colour: unknown material field"},
      {R"({"color": 7})", "color"},
      {R"({"texture": "tex/missing.png"})", "tex/missing.png"},
      {R"({"texture": "bad.png"})", "bad.png"},
      {R"([1, 2])", "not a material record"},
      {R"({"color": )", "not a material record"},
  };
  int i = 0;
  for (const Bad& b : bad) {
    // A new file name each round, so no case can be answered by an object resolved for an earlier
    // key, and the logged name belongs to this record.
    std::string name = "bad" + std::to_string(i++) + ".json";
    Write(name, b.text);
    // Cleared for each case, or a line logged by an earlier record could satisfy the checks below.
    Log::ClearCapture();
    EXPECT_FALSE(AssetResolvers::Resolve("material", name, err)) << b.text;
    EXPECT_TRUE(Log::Contains(name)) << b.text;
    EXPECT_TRUE(Log::Contains(b.says)) << b.text;
  }
}

TEST_F(RenderFiles, TemplatesBuildCamerasLightsAndRenderersByField) {
  Write("red.json", R"({"color": [1, 0, 0]})");
  std::string err;
  auto t = Template::Parse(R"({"name": "Root", "children": [
      {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 40, "orthographic": true,
                                      "backgroundColor": "#102030", "clearFlags": 1}]},
      {"name": "Sun", "rotation": [50, 0, 0], "components": [{"type": "Light", "intensity": 0.5,
                                      "shadows": 1, "shadowStrength": 0.3}]},
      {"name": "Ball", "components": [{"type": "MeshFilter", "mesh": "sphere"},
                                      {"type": "MeshRenderer", "sharedMaterial": "red.json",
                                       "castShadows": false}]},
      {"name": "Tinted", "components": [{"type": "MeshFilter", "mesh": "torus"},
                                        {"type": "MeshRenderer", "color": "#00FF00"}]},
      {"name": "Fx", "components": [{"type": "ParticleSystem", "bursts": [[0, 12]], "rateOverTime": 0},
                                    {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 1, 1]]},
                                    {"type": "TrailRenderer", "time": 0.5}]}]})",
                           "scene.json", &err);
  ASSERT_TRUE(t) << err;
  Runtime rt;
  std::vector<std::string> errors;
  ASSERT_TRUE(t->Instantiate(rt, nullptr, &errors)) << (errors.empty() ? "" : errors[0]);
  auto* cam = rt.FindFirst<Camera>();
  EXPECT_EQ(cam->fieldOfView, 40);
  EXPECT_TRUE(cam->orthographic);
  // Enum fields are written as numbers in a template: 1 is Depth here and Hard for the light's
  // shadows below.
  EXPECT_EQ(cam->clearFlags, Camera::ClearFlags::Depth);
  EXPECT_NEAR(cam->backgroundColor.b, 0x30 / 255.f, 1e-4f);
  auto* sun = rt.FindFirst<Light>();
  EXPECT_EQ(sun->shadows, Light::Shadows::Hard);
  // A pitch of 50 degrees tips the light down, so y is -sin 50, about -0.77.
  EXPECT_NEAR(sun->direction().y, -std::sin(50 * kDeg2Rad), 1e-4f);
  auto* ball = rt.Find("Root/Ball")->GetComponent<MeshRenderer>();
  EXPECT_EQ(ball->sharedMaterial()->color, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(ball->castShadows);
  // Builtin hands out one shared mesh per name, so comparing pointers is enough.
  EXPECT_EQ(rt.Find("Root/Ball")->GetComponent<MeshFilter>()->mesh, Mesh::Builtin("sphere"));
  EXPECT_EQ(rt.Find("Root/Tinted")->GetComponent<MeshRenderer>()->color(), (Color{0, 1, 0, 1}));
  // Components come to life with the frame: the particle system starts by itself and fires its
  // burst of 12 at time 0.
  rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.FindFirst<ParticleSystem>()->particleCount(), 12);
  EXPECT_EQ(rt.FindFirst<LineRenderer>()->positionCount(), 2);

  // Parsing accepts the unknown mesh name, because field values are resolved when the template is
  // instantiated. The failure therefore shows up in errors and not in err.
  auto bad = Template::Parse(R"({"name": "X", "components": [{"type": "MeshFilter", "mesh": "teapot"}]})",
                             "bad.json", &err);
  ASSERT_TRUE(bad);
  errors.clear();
  EXPECT_FALSE(bad->Instantiate(rt, nullptr, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("teapot"), std::string::npos) << errors[0];
}

TEST_F(RenderFiles, TexturesLoadOnceByKeyAndUploadOnlyWhenChanged) {
  std::string err;
  auto a = RenderAssets::LoadTexture("tex/checker.png", err);
  ASSERT_TRUE(a) << err;
  EXPECT_EQ(RenderAssets::LoadTexture("tex/checker.png", err), a);
  // Byte 10 of the pixel data: pixel 2, the first of the second row, and its blue channel.
  EXPECT_EQ(a->pixels()[4 * 2 + 2], 255) << "blue at the bottom-left (second row)";
  EXPECT_FALSE(RenderAssets::LoadTexture("../etc/passwd", err));
  EXPECT_FALSE(RenderAssets::LoadTexture("bad.png", err));
  EXPECT_NE(err.find("not a readable image"), std::string::npos) << err;
  // Loading needs no context, but Bind does, so the check stands here and not at the top.
  ASSERT_TRUE(Offscreen::ok);
  EXPECT_EQ(a->uploadCount(), 0) << "lazy";
  a->Bind();
  a->Bind();
  // The second Bind finds nothing changed and uploads nothing.
  EXPECT_EQ(a->uploadCount(), 1);
  const uint8_t px[4] = {1, 2, 3, 4};
  // Changes the pixels in memory only. The upload waits for the next Bind, which brings the count
  // to 2.
  a->UpdateRegion(1, 1, 1, 1, px);
  a->Bind();
  EXPECT_EQ(a->uploadCount(), 2);
  Log::ClearCapture();
  // Two by two pixels starting at (1, 1) would reach column 3 of a texture that is 2 wide. It must
  // be refused before any copying, since px holds a single pixel.
  a->UpdateRegion(1, 1, 2, 2, px);
  EXPECT_TRUE(Log::Contains("region outside"));
}

TEST_F(RenderFiles, TexturesByKeyHoldTheirPixelsOnlyWhileSomethingNeedsThem) {
  const uint8_t checker[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto same = [&](const Texture& t) {
    return t.pixels().size() == 16 && std::memcmp(t.pixels().data(), checker, 16) == 0;
  };
  ASSERT_TRUE(Offscreen::ok);
  std::string err;
  {
    // With a context: decoded at load, dropped once uploaded, decoded again
    // for a new context and for a reader, and kept after a read.
    auto t = RenderAssets::LoadTexture("tex/checker.png", err);
    ASSERT_TRUE(t) << err;
    EXPECT_TRUE(t->hasPixels());
    t->Bind();
    EXPECT_FALSE(t->hasPixels()) << "on the GPU, not in memory";
    gl::ContextLost();
    gl::ContextCreated();
    Log::ClearCapture();
    EXPECT_NE(t->Bind(), 0u);
    EXPECT_EQ(t->uploadCount(), 2) << "uploaded again into the new context";
    EXPECT_FALSE(t->hasPixels());
    EXPECT_TRUE(same(*t));
    t->Bind();
    EXPECT_TRUE(t->hasPixels()) << "read once, kept";
    EXPECT_FALSE(Log::Contains("cannot decode"));
  }
  RenderAssets::ClearCache();
  {
    // Without a context (headless): only the size is read; a reader gets
    // the real pixels.
    gl::ContextLost();
    auto t = RenderAssets::LoadTexture("tex/checker.png", err);
    auto bad = RenderAssets::LoadTexture("bad.png", err);
    gl::ContextCreated();
    ASSERT_TRUE(t) << err;
    EXPECT_FALSE(bad) << "a file that is no image still fails at load";
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_FALSE(t->hasPixels());
    EXPECT_TRUE(same(*t));
  }
  RenderAssets::ClearCache();
  {
    // The file gone by the time the pixels are wanted: transparent pixels of
    // the right size and an error line naming it, no crash.
    gl::ContextLost();
    auto t = RenderAssets::LoadTexture("tex/checker.png", err);
    gl::ContextCreated();
    ASSERT_TRUE(t) << err;
    std::filesystem::remove(dir / "tex/checker.png");
    Log::ClearCapture();
    ASSERT_EQ(t->pixels().size(), 16u);
    EXPECT_EQ(t->pixels()[3], 0);
    EXPECT_TRUE(Log::Contains("tex/checker.png"));
    EXPECT_NE(t->Bind(), 0u);
  }
}

// ---------------- meshes ----------------

TEST(Mesh, BuiltinsAreClosedOutwardFacingAndOfTheDocumentedSize) {
  struct Case {
    const char* name;
    Vec3 size;
    // Says whether faces can be tested against the centre. That fails for the torus, whose inner
    // side faces its middle, and for the flat quad and plane, where the product is 0.
    bool convex;
  } cases[] = {
      {"cube", {1, 1, 1}, true},     {"sphere", {1, 1, 1}, true},          {"capsule", {1, 2, 1}, true},
      {"cylinder", {1, 2, 1}, true}, {"roundedbox", {1, 1, 1}, true},      {"quad", {1, 1, 0}, false},
      {"plane", {10, 0, 10}, false}, {"torus", {1.3f, 0.3f, 1.3f}, false},
  };
  for (const Case& c : cases) {
    auto full = Mesh::Builtin(c.name);
    ASSERT_TRUE(full) << c.name;
    // The simplified version must keep the same size and facing as the full one. Shapes without
    // one have null there and are skipped.
    for (auto m : {full, full->lowDetail}) {
      if (!m) continue;
      EXPECT_GT(m->triangleCount(), 0);
      // Round shapes are made of flat facets, so their size may miss the nominal one by a little.
      EXPECT_NEAR(glm::length(m->bounds().size() - c.size), 0, 0.02f) << m->name;
      ASSERT_EQ(m->normals.size(), m->positions.size());
      Vec3 centre = m->bounds().center();
      const auto& t = m->subMeshes[0];
      for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec3 a = m->positions[t[i]], b = m->positions[t[i + 1]], d = m->positions[t[i + 2]];
        Vec3 face = glm::cross(b - a, d - a);
        // The winding of each triangle has to agree with its stored normals. If they disagreed, a
        // face could be lit from one side and culled from that same side.
        ASSERT_GT(glm::dot(face, m->normals[t[i]] + m->normals[t[i + 1]] + m->normals[t[i + 2]]), 0) << m->name;
        if (c.convex) {
          // For a convex shape, outward means away from the centre. This catches a mesh whose
          // winding and normals agree but both point inwards.
          ASSERT_GT(glm::dot(face, (a + b + d) / 3.f - centre), 0) << m->name << " faces out";
        }
      }
    }
  }
  EXPECT_FALSE(Mesh::Builtin("teapot"));
  EXPECT_EQ(Mesh::Builtin("cube"), Mesh::Builtin("cube"));
}

TEST(Mesh, CodeBuiltMeshesGetNormalsAndBounds) {
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.SetTriangles({0, 1, 2});
  m.RecalculateNormals();
  // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), so the normal points
  // towards a viewer on the -z side, who sees the points run clockwise.
  EXPECT_NEAR(glm::length(m.normals[0] - Vec3(0, 0, -1)), 0, 1e-5f) << "clockwise from the front";
  EXPECT_EQ(m.bounds().max, Vec3(1, 1, 0));
  // The second argument is the sub-mesh index. Index 1 adds a second list beside the first, so the
  // total is 1 + 2 = 3 triangles.
  m.SetTriangles({0, 1, 2, 0, 2, 1}, 1);
  EXPECT_EQ(m.subMeshCount(), 2);
  EXPECT_EQ(m.triangleCount(), 3);
}

// ---------------- drawing through cameras ----------------

// An orthographic camera looking at a unit quad that fills the view.
struct QuadView {
  // Members are built in this order: the renderer's initialiser uses the runtime, so the runtime
  // has to come first. On the way out the renderer goes first.
  Runtime rt;
  Renderer r{rt, true};
  Camera* cam;
  MeshRenderer* quad;
  // The camera stands at z -5 and looks along +z at the quad's front. An orthographic size of 0.5
  // is half the view's height, so the 1 by 1 quad fills the 100 by 100 frame and a pixel is 0.01
  // units. The quad keeps its default lit material, so tests that expect exact colours switch
  // lighting off.
  QuadView() {
    rt.input.screenSize = {100, 100};
    r.SetFrameSize(100, 100);
    auto* c = rt.CreateObject("cam");
    c->transform().SetPosition({0, 0, -5});
    cam = c->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 0.5f;
    cam->backgroundColor = {0, 0, 0, 1};
    auto* q = rt.CreateObject("quad");
    q->AddComponent<MeshFilter>()->mesh = Mesh::Builtin("quad");
    quad = q->AddComponent<MeshRenderer>();
  }
};

TEST(Renderer, TextureOffsetAndScaleRepeatAcrossTheSurface) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  const uint8_t px[8] = {255, 0, 0, 255, 0, 255, 0, 255};  // red | green
  auto tex = Texture::FromRGBA(2, 1, px);
  tex->filter = Texture::Filter::Nearest;
  // Fetched once and edited between frames: each Frame draws with the values the material holds at
  // that time.
  Material* m = v.quad->material();
  m->lit = false;
  m->mainTexture = tex;
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(25, 50), {1, 0, 0}));
  EXPECT_TRUE(Near(v.r.ReadPixel(75, 50), {0, 1, 0}));
  // The offset is added to the texture coordinate. Pixel 25 moves from 0.25 to 0.75, which is
  // green, and pixel 75 goes from 0.75 to 1.25 and wraps round to red.
  m->textureOffset = {0.5f, 0};  // wraps: green | red
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(25, 50), {0, 1, 0}));
  EXPECT_TRUE(Near(v.r.ReadPixel(75, 50), {1, 0, 0}));
  m->textureOffset = {0, 0};
  // The scale multiplies the coordinate: pixel 12 reads about 0.24 (red), pixel 37 about 0.74
  // (green), and pixel 62 about 1.24, which wraps to red again.
  m->textureScale = {2, 1};  // red green red green
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(12, 50), {1, 0, 0}));
  EXPECT_TRUE(Near(v.r.ReadPixel(37, 50), {0, 1, 0}));
  EXPECT_TRUE(Near(v.r.ReadPixel(62, 50), {1, 0, 0}));
}

TEST(Renderer, MirroredObjectsStillShowTheirFront) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  v.quad->material()->lit = false;
  v.quad->material()->color = {1, 0, 0, 1};
  // A negative scale on one axis reverses the winding seen by the camera. Unless the renderer
  // allows for that, back face culling would remove the quad and leave the black background.
  v.quad->transform().SetLocalScale({-1, 1, 1});
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {1, 0, 0}));
}

TEST(Renderer, TransparentMaterialsBlendAndDisabledRenderersVanish) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  v.cam->backgroundColor = {0, 0, 1, 1};
  Material* m = v.quad->material();
  m->lit = false;
  m->color = {1, 1, 1, 0.5f};
  m->blend = Material::Blend::Alpha;
  v.rt.Frame(1 / 60.f);
  // Half white over the blue clear colour gives (0.5, 0.5, 1). The material needs both an alpha
  // below 1 and the Alpha blend mode for this.
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0.5f, 0.5f, 1}, 3.f / 255));
  v.quad->SetEnabled(false);
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0, 0, 1}));
  // A disabled renderer is left out of the count altogether, not counted as culled.
  EXPECT_EQ(v.r.stats().renderers, 0);
}

TEST(Renderer, FramesNotDrawnKeepTheLastPicture) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  v.quad->material()->lit = false;
  v.quad->material()->color = {1, 0, 0, 1};
  v.rt.Frame(1 / 60.f);
  ASSERT_TRUE(Near(v.r.ReadPixel(50, 50), {1, 0, 0}));
  // Off: the frame runs, nothing is drawn, the picture stays.
  v.r.drawFrames = false;
  v.quad->material()->color = {0, 1, 0, 1};
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {1, 0, 0}));
  // On again: the next frame shows the change.
  v.r.drawFrames = true;
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0, 1, 0}));
  EXPECT_EQ(v.r.stats().renderers, 1);
}

TEST(Renderer, LightAndAmbientShadeLitSurfaces) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  v.quad->material()->color = {1, 1, 1, 1};
  // Ambient light comes from a component in the scene, so it is fixed here to make the sums below
  // exact.
  auto* settings = v.rt.CreateObject("env")->AddComponent<RenderSettings>();
  settings->ambientLight = {0.2f, 0.2f, 0.2f, 1};
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0.2f, 0.2f, 0.2f})) << "ambient only without a light";
  auto* sun = v.rt.CreateObject("sun");
  auto* l = sun->AddComponent<Light>();
  l->color = {1, 1, 1, 1};
  // Light adds to ambient as intensity times the cosine of the angle to the surface. Head on that
  // is 0.2 + 0.5 * 1 = 0.7.
  l->intensity = 0.5f;
  // Straight at the quad's front (which faces -z).
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0.7f, 0.7f, 0.7f})) << v.r.ReadPixel(50, 50).r;
  // Turned by 60 degrees, the light's share halves: 0.2 + 0.5 * 0.5 = 0.45.
  sun->transform().SetEulerAngles({0, 60, 0});  // cos 60° = 0.5
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(50, 50), {0.45f, 0.45f, 0.45f})) << v.r.ReadPixel(50, 50).r;
}

TEST(Renderer, EachSubMeshDrawsWithItsOwnMaterial) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  // Left half one sub-mesh, right half another, facing the camera.
  auto mesh = std::make_shared<Mesh>();
  // The two halves meet at x = 0 but have separate vertices there, so each sub-mesh is complete by
  // itself.
  mesh->positions = {{-0.5f, -0.5f, 0}, {0, -0.5f, 0},    {0, 0.5f, 0},    {-0.5f, 0.5f, 0},
                     {0, -0.5f, 0},     {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}};
  // The points run clockwise as seen from the camera at -z, which makes this the front. The other
  // order would have the half culled.
  mesh->SetTriangles({0, 3, 2, 0, 2, 1}, 0);
  mesh->SetTriangles({4, 7, 6, 4, 6, 5}, 1);
  mesh->RecalculateNormals();
  v.quad->GetComponent<MeshFilter>()->mesh = mesh;
  auto red = std::make_shared<Material>(), green = std::make_shared<Material>();
  red->color = {1, 0, 0, 1};
  green->color = {0, 1, 0, 1};
  red->lit = green->lit = false;
  // Materials match sub-meshes by position: red for index 0 on the left, green for index 1 on the
  // right.
  v.quad->SetSharedMaterials({red, green});
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(25, 50), {1, 0, 0}));
  EXPECT_TRUE(Near(v.r.ReadPixel(75, 50), {0, 1, 0}));
}

TEST(Renderer, CamerasDrawInDepthOrderIntoTheirViewportsAndLayers) {
  ASSERT_TRUE(Offscreen::ok);
  QuadView v;
  v.quad->material()->lit = false;
  v.quad->material()->color = {1, 1, 0, 1};
  // A second camera over the right half, drawn later, clearing to blue and
  // not seeing layer 3, where the quad goes.
  auto* o = v.rt.CreateObject("cam2");
  o->transform().SetPosition({0, 0, -5});
  auto* c2 = o->AddComponent<Camera>();
  // Higher than the first camera's depth, so this one draws later and on top.
  c2->depth = 1;
  c2->rect = {0.5f, 0, 0.5f, 1};
  c2->backgroundColor = {0, 0, 1, 1};
  // Each bit stands for a layer. Clearing bit 3 hides the quad from this camera, while the first
  // camera still sees it.
  c2->cullingMask = ~(1 << 3);
  v.quad->gameObject()->SetLayer(3);
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(25, 50), {1, 1, 0})) << "the first camera sees the quad";
  EXPECT_TRUE(Near(v.r.ReadPixel(75, 50), {0, 0, 1})) << "the second clears its half and skips layer 3";
  // The quad stays hidden from this camera, so any yellow in the right half must come from the
  // first camera's picture underneath.
  c2->clearFlags = Camera::ClearFlags::Nothing;
  v.rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(v.r.ReadPixel(75, 50), {1, 1, 0})) << "no clear: the first camera's picture shows";
}

TEST(Renderer, ManyRenderersOfOneMeshDrawInOneCall) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  rt.CreateObject("cam")->AddComponent<Camera>();
  for (int i = 0; i < 50; ++i) {
    auto* o = rt.CreateObject("c");
    // Ten columns and five rows: the remainder of i gives the column, and the whole division by 10
    // the row.
    o->transform().SetPosition({float(i % 10) - 5, float(i / 10) - 2, 20});
    o->AddComponent<MeshFilter>()->mesh = Mesh::Builtin("cube");
    o->AddComponent<MeshRenderer>()->material()->color = {i / 50.f, 0.5f, 0.5f, 1};  // each its own copy
  }
  rt.CreateObject("sun")->AddComponent<Light>();
  rt.Frame(1 / 60.f);
  EXPECT_EQ(r.stats().renderers, 50);
  // Own material copies that differ in colour alone do not split the batch. The shadow pass,
  // counted separately, also needs just one call.
  EXPECT_EQ(r.stats().sceneDrawCalls, 1);
  EXPECT_EQ(r.stats().shadowDrawCalls, 1);
  EXPECT_EQ(r.stats().culled, 0);
}

TEST(Renderer, SmallOnScreenMeansTheLowDetailMesh) {
  ASSERT_TRUE(Offscreen::ok);
  auto sphere = Mesh::Builtin("sphere");
  ASSERT_TRUE(sphere->lowDetail);
  // Less than half the triangles, so the two counts compared below cannot be mistaken for one
  // another.
  EXPECT_LT(sphere->lowDetail->triangleCount(), sphere->triangleCount() / 2);
  struct Case {
    float distance;
    bool low;
  } cases[] = {{2, false}, {40, true}};
  for (const Case& c : cases) {
    Runtime rt;
    Renderer r(rt, true);
    rt.CreateObject("cam")->AddComponent<Camera>();
    auto* o = rt.CreateObject("ball");
    o->transform().SetPosition({0, 0, c.distance});
    o->AddComponent<MeshFilter>()->mesh = sphere;
    o->AddComponent<MeshRenderer>();
    rt.Frame(1 / 60.f);
    // With one object in view, the triangle count shows which version was drawn: the full sphere
    // from 2 units away, the simplified one from 40.
    EXPECT_EQ(r.stats().triangles, (c.low ? sphere->lowDetail : sphere)->triangleCount()) << c.distance;
  }
}

TEST(Renderer, CamerasSkipWhatIsOutsideTheirViewButItStillCastsShadows) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  rt.CreateObject("cam")->AddComponent<Camera>();
  rt.CreateObject("sun")->AddComponent<Light>();
  // The camera sits at the origin looking along +z, so the first sphere alone is in view. The
  // camera's culling and the choice of shadow casters are separate, which is why three are culled
  // while three still cast.
  for (Vec3 p : {Vec3(0, 0, 10), Vec3(0, 0, -10), Vec3(500, 0, 10), Vec3(0, 0, 2000)}) {
    auto* o = rt.CreateObject("c");
    o->transform().SetPosition(p);
    o->AddComponent<MeshFilter>()->mesh = Mesh::Builtin("sphere");
    o->AddComponent<MeshRenderer>();
  }
  rt.Frame(1 / 60.f);
  EXPECT_EQ(r.stats().culled, 3) << "behind, far to the side, beyond the far plane";
  EXPECT_EQ(r.stats().sceneDrawCalls, 1);
  EXPECT_EQ(r.stats().shadowDrawCalls, 1);
  // The light shines along the view: across it, the map covers the view
  // within the shadow distance, so only the far-off sphere cannot cast into it.
  EXPECT_EQ(r.stats().shadowCasters, 3);
}

// ---------------- lines, trails, particles ----------------

TEST(Particles, BurstsRateLifetimeAndCap) {
  Runtime rt;
  auto* ps = rt.CreateObject("fx")->AddComponent<ParticleSystem>();
  // Keeps the system idle until Play, so time moves only through the Simulate calls below and the
  // counts can be worked out by hand.
  ps->playOnAwake = false;
  ps->rateOverTime = 10;
  ps->bursts = {{0, 5}, {0.5f, 3}};
  ps->startLifetime = 1;
  ps->duration = 2;
  ps->looping = false;
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 5) << "the burst at 0 at once";
  for (int i = 0; i < 30; ++i) ps->Simulate(1 / 60.f);  // 0.5 s
  // The first burst is still alive, the second has just fired, and the rate has added 10 * 0.5 =
  // 5.
  EXPECT_EQ(ps->particleCount(), 5 + 3 + 5);
  for (int i = 0; i < 45; ++i) ps->Simulate(1 / 60.f);  // 1.25 s: the first burst and 0.25 s of rate died
  // What remains is the second burst, which lives until 1.5 s, and about one second's worth of the
  // steady rate. One particle more or less is allowed for births and deaths that fall on a step's
  // edge.
  EXPECT_NEAR(ps->particleCount(), 3 + 10, 1);
  // Brings the total to 3.25 s. The last particles are born by 2 s, the duration, and live 1 s, so
  // none can be left.
  for (int i = 0; i < 120; ++i) ps->Simulate(1 / 60.f);
  EXPECT_FALSE(ps->isPlaying()) << "not looping: stops after its duration";
  EXPECT_EQ(ps->particleCount(), 0);
  ps->maxParticles = 7;
  // Emit works on a stopped system, but the cap still holds: 100 are asked for and 7 appear.
  ps->Emit(100);
  EXPECT_EQ(ps->particleCount(), 7);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Particles, GravityConeAndStopKeepOrClear) {
  Runtime rt;
  auto* o = rt.CreateObject("fx");
  o->transform().SetEulerAngles({-90, 0, 0});  // forward is up
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->rateOverTime = 0;
  ps->coneAngle = 10;
  ps->startSpeed = 1;
  ps->startLifetime = 10;
  ps->Emit(20);
  // Every particle leaves within 10 degrees of straight up at speed 1, so its upward part is at
  // least cos 10. The extra half degree leaves room for rounding.
  for (auto& p : ps->particles()) EXPECT_GT(p.vel.y, std::cos(10.5f * kDeg2Rad));
  ps->gravityModifier = 1;
  for (int i = 0; i < 60; ++i) ps->Simulate(1 / 60.f);
  for (auto& p : ps->particles()) EXPECT_LT(p.vel.y, 0) << "falling after a second";
  ps->Play();
  // A plain Stop ends emission and leaves living particles alone. Passing true removes them as
  // well.
  ps->Stop();
  EXPECT_EQ(ps->particleCount(), 20);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Trail, EmitsWhileMovingFadesAndClears) {
  Runtime rt;
  auto* o = rt.CreateObject("t");
  auto* t = o->AddComponent<TrailRenderer>();
  t->time = 0.5f;
  rt.Frame(1 / 60.f);
  rt.Frame(1 / 60.f);
  // The first frame lays down a starting point, and the second adds none because the object has
  // not moved.
  EXPECT_EQ(t->pointCount(), 1) << "standing still adds nothing";
  for (int i = 0; i < 10; ++i) {
    o->transform().Translate({0.1f, 0, 0});
    rt.Frame(1 / 60.f);
  }
  // The starting point plus one for each of the 10 moves.
  EXPECT_EQ(t->pointCount(), 11);
  std::vector<EffectVertex> verts;
  t->Build({0, 0, -10}, verts);
  // Eleven points make 10 segments, each drawn as two triangles, or 6 vertices. The vertices run
  // from the newest point to the oldest, as the alpha check below relies on.
  EXPECT_EQ(verts.size(), 10u * 6);
  EXPECT_GT(verts.front().color.a, verts.back().color.a) << "the head is opaque, the tail fades";
  // Forty frames are about 0.67 s, longer than the trail's 0.5 s.
  for (int i = 0; i < 40; ++i) rt.Frame(1 / 60.f);
  EXPECT_LE(t->pointCount(), 1) << "points older than the trail's time are gone";
  // Emptied first, so that an empty list afterwards shows that Build wrote nothing for fewer than
  // two points.
  verts.clear();
  t->Build({0, 0, -10}, verts);
  EXPECT_TRUE(verts.empty());
  o->transform().Translate({1, 0, 0});
  rt.Frame(1 / 60.f);
  t->Clear();
  EXPECT_EQ(t->pointCount(), 0);
  // With emitting off, movement no longer adds points, so the trail stays empty after Clear.
  t->emitting = false;
  o->transform().Translate({1, 0, 0});
  rt.Frame(1 / 60.f);
  EXPECT_EQ(t->pointCount(), 0);
}

TEST(Line, RibbonFacesTheEyeWithTheGivenWidthAndColours) {
  Runtime rt;
  auto* l = rt.CreateObject("l")->AddComponent<LineRenderer>();
  l->positions = {{0, 0, 0}, {2, 0, 0}};
  l->SetWidth(0.5f);
  l->startColor = {1, 0, 0, 1};
  l->endColor = {0, 0, 1, 0.5f};
  std::vector<EffectVertex> v;
  // The eye looks along z at a line that runs along x, so the ribbon has to spread along y, from
  // -0.25 to 0.25.
  l->Build({1, 0, -10}, v);
  ASSERT_EQ(v.size(), 6u);
  float miny = 1e9f, maxy = -1e9f;
  for (auto& e : v) {
    EXPECT_NEAR(e.pos.z, 0, 1e-5f) << "in the plane facing the eye";
    miny = std::min(miny, e.pos.y);
    maxy = std::max(maxy, e.pos.y);
  }
  EXPECT_NEAR(maxy - miny, 0.5f, 1e-5f);
  // The first vertex belongs to the line's start and the last to its end, so they carry the two
  // end colours unmixed, alpha included.
  EXPECT_EQ(v[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(v[5].color, (Color{0, 0, 1, 0.5f}));
  l->positions.resize(1);
  v.clear();
  l->Build({1, 0, -10}, v);
  EXPECT_TRUE(v.empty()) << "one point draws nothing";
}

// ---------------- window and events ----------------

TEST(Window, ParseSize) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"450x800", true, 450, 800}, {"1080X2400", true, 1080, 2400}, {"450", false, 0, 0},
               {"0x800", false, 0, 0},      {"450x800x2", false, 0, 0},      {"axb", false, 0, 0},
               {"-4x5", false, 0, 0},       {"450x800 ", false, 0, 0},
               // past int: refused, not wrapped into a small size
               {"4294967746x800", false, 0, 0}, {"450x99999999999999999999", false, 0, 0},
               {"+450x800", false, 0, 0},   {"16384x16385", false, 0, 0}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(Window::ParseSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
    }
  }
}

// Keeps every pause callback in order, so a repeated or missing one shows up and not just the
// final state.
struct PauseProbe : Component {
  std::vector<bool> seen;
  void OnAppPause(bool p) override { seen.push_back(p); }
};

// Carries the id of the suite's window, as a real event from SDL would. The window must therefore
// be open before this is called.
SDL_Event WindowEvent(Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = kind;
  e.window.windowID = SDL_GetWindowID(Offscreen::window->sdlWindow());
  return e;
}

TEST(Window, EventsBecomePointerKeysPauseAndQuit) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Window& w = *Offscreen::window;
  auto* probe = rt.CreateObject("p")->AddComponent<PauseProbe>();
  w.PumpEvents(rt);  // drain what the window's opening queued
  probe->seen.clear();
  rt.Frame(1 / 60.f);
  EXPECT_EQ(rt.input.screenSize, Vec2(450, 800));

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  // SDL counts y from the top, the runtime's input from the bottom: 800 - 30 = 770.
  down.button.x = 10;
  down.button.y = 30;
  SDL_PushEvent(&down);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  // Pumping hands the queued events to the input, and the Frame after it makes them readable as
  // this frame's presses.
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(rt.input.GetMouseButtonDown());
  EXPECT_EQ(rt.input.mousePosition(), Vec2(10, 770)) << "y from the bottom";
  EXPECT_TRUE(rt.input.GetKeyDown(Key::Escape));

  SDL_Event ev = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  SDL_PushEvent(&ev);
  ev = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already paused: no second pause
  SDL_PushEvent(&ev);
  w.PumpEvents(rt);
  EXPECT_TRUE(rt.paused());
  ev = WindowEvent(SDL_WINDOWEVENT_RESTORED);
  SDL_PushEvent(&ev);
  w.PumpEvents(rt);
  EXPECT_FALSE(rt.paused());
  // Two reasons to pause and one resume give exactly one true and one false.
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(rt.quitRequested());
  ev = WindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_PushEvent(&ev);
  w.PumpEvents(rt);
  EXPECT_TRUE(rt.paused()) << "records are saved on the way out";
  EXPECT_TRUE(rt.quitRequested());
}

struct OverlayProbe : Component {
  int calls = 0;
  void OnOverlay() override {
    ++calls;
    overlay::Box({0, 0, 120, 60}, {1, 0, 1, 1});  // top-left corner of the play area, design pixels
    overlay::Label({4, 70}, "dev 第1关", {1, 1, 0, 1}, 3);
  }
};

TEST(Window, OneFingerDrivesThePointer) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Window& w = *Offscreen::window;
  // The window and SDL's queue are shared by the suite, so events left by earlier tests are taken
  // out first.
  w.PumpEvents(rt);
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  // Finger positions are fractions of the window, with y from the top: 0.5 * 450 = 225 and (1 -
  // 0.25) * 800 = 600.
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(rt.input.GetMouseButtonDown());
  EXPECT_EQ(rt.input.mousePosition(), Vec2(225, 600));
  // The second finger moves while the first lifts. The pointer must end at (225, 400), where the
  // first finger left, and must not follow the second.
  finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(rt.input.GetMouseButtonUp());
  EXPECT_EQ(rt.input.mousePosition(), Vec2(225, 400));
}

// ---------------- the play area in windows of any shape ----------------

TEST(PlayArea, PortraitAreaCentredInWindowsOfEveryShape) {
  struct Case {
    Vec2 window;
    Rect area;
  } cases[] = {
      {{450, 800}, {0, 0, 450, 800}},          // 9:16, the widest phone: the whole window
      {{720, 1280}, {0, 0, 720, 1280}},
      {{1080, 2400}, {0, 0, 1080, 2400}},      // 9:20: still the whole window
      {{900, 2100}, {0, 0, 900, 2100}},        // 9:21 exactly
      {{1280, 720}, {437.5f, 0, 405, 720}},    // landscape: full height, pillars either side
      {{800, 800}, {175, 0, 450, 800}},
      {{400, 1000}, {0, 33.333f, 400, 933.333f}},  // taller than 9:21: letterboxed
      {{0, 600}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Rect a = PlayArea::Fit(c.window);
    EXPECT_NEAR(a.x, c.area.x, 0.01f) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(a.y, c.area.y, 0.01f) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(a.w, c.area.w, 0.01f) << c.window.x << "x" << c.window.y;
    EXPECT_NEAR(a.h, c.area.h, 0.01f) << c.window.x << "x" << c.window.y;
  }
  // In whole pixels the area is whole and stays inside the window.
  for (IVec2 w : {IVec2{1281, 721}, IVec2{333, 999}, IVec2{1, 1}, IVec2{16384, 64}}) {
    Rect a = PlayArea::FitPixels(w);
    EXPECT_EQ(a.w, std::floor(a.w));
    EXPECT_EQ(a.x, std::floor(a.x));
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.w, float(w.x));
    EXPECT_LE(a.y + a.h, float(w.y));
    EXPECT_GE(a.w, 1);
  }
}

TEST(PlayArea, ARememberedPlaceCountsOnlyWhenItsTitleBarIsOnADisplay) {
  const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    Rect window;
    bool visible;
  } cases[] = {
      {{100, 100, 450, 800}, true},
      {{2000, 50, 450, 800}, true},       // on the second display
      {{1700, 10, 450, 800}, true},       // across both
      {{5000, 100, 450, 800}, false},     // where a third display used to be
      {{-440, 100, 450, 800}, false},     // only a 10-pixel sliver on screen
      {{100, 1070, 450, 800}, false},     // title bar below the bottom edge
      {{100, -700, 450, 800}, false},     // title bar above the top
      {{100, 100, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowPlaceVisible(c.window, two), c.visible) << c.window.x << "," << c.window.y;
  EXPECT_FALSE(WindowPlaceVisible({0, 0, 450, 800}, {})) << "no display at all";
}

TEST(Window, ALandscapeWindowPutsThePlayAreaInTheMiddleAndIgnoresTheBackdrop) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  Window& w = *Offscreen::window;
  w.AttachRenderer(&r);
  w.SetSize(1280, 720);
  w.PumpEvents(rt);
  EXPECT_EQ(rt.input.screenSize, Vec2(405, 720));
  EXPECT_EQ(r.frameSize(), IVec2(405, 720));
  EXPECT_EQ(r.windowSize(), IVec2(1280, 720));
  EXPECT_EQ(r.frameOrigin(), IVec2(437, 0));

  auto press = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    w.PumpEvents(rt);
    rt.Frame(1 / 60.f);
  };
  press(100, 300);  // on the left pillar
  EXPECT_FALSE(rt.input.GetMouseButtonDown()) << "a tap beside the play area reaches nothing";
  press(1200, 300);
  EXPECT_FALSE(rt.input.GetMouseButtonDown());
  press(640, 360);
  EXPECT_TRUE(rt.input.GetMouseButtonDown());
  EXPECT_EQ(rt.input.mousePosition(), Vec2(203, 360)) << "play-area units from its bottom-left corner";

  // The picture: the frame (black, nothing drawn) between two pillars of the backdrop.
  Image img = r.ReadWindowPixels();
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  EXPECT_TRUE(Near(img.At(20, 360), w.backdrop));
  EXPECT_TRUE(Near(img.At(1260, 360), w.backdrop));
  EXPECT_TRUE(Near(img.At(640, 360), {0, 0, 0, 1}));
  EXPECT_EQ(r.ReadPixels().width, 405) << "the frame itself is the play area";

  w.SetSize(450, 800);
  w.PumpEvents(rt);
  w.AttachRenderer(nullptr);
  EXPECT_EQ(rt.input.screenSize, Vec2(450, 800));
}

TEST(Window, KeysComeOncePerPressOnlyWithFocusAndWithoutDesktopShortcuts) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Window& w = *Offscreen::window;
  w.PumpEvents(rt);
  std::vector<Key> got;
  rt.input.AddKeyListener([&](Key k) { got.push_back(k); });
  auto key = [&](SDL_Keycode sym, Uint16 mod = 0, bool down = true, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  };
  key(SDLK_d);
  key(SDLK_d, 0, true, 1);  // the system's repeat
  key(SDLK_7);
  key(SDLK_q, KMOD_LCTRL);  // a desktop shortcut: not a post
  key(SDLK_TAB, KMOD_LALT);
  key(SDLK_z, KMOD_LCTRL);  // Ctrl+Z is undo, as Z
  key(SDLK_F11);
  key(SDLK_KP_ENTER);
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got, (std::vector<Key>{Key::D, Key::Num7, Key::Z, Key::F11, Key::Enter}));

  got.clear();
  SDL_Event ev = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  SDL_PushEvent(&ev);
  key(SDLK_LEFT);
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(got.empty()) << "no keys without focus";
  EXPECT_FALSE(rt.input.GetKey(Key::D)) << "losing focus lets go of held keys";
  ev = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_PushEvent(&ev);
  key(SDLK_LEFT);
  w.PumpEvents(rt);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got, (std::vector<Key>{Key::Left}));
}

TEST(Window, ResizingFollowsIntoTheScreenSizeAndTheFrame) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  Window& w = *Offscreen::window;
  w.AttachRenderer(&r);
  // A phone's shape (1:2) fills the window.
  w.SetSize(300, 600);
  w.PumpEvents(rt);
  EXPECT_EQ(rt.input.screenSize, Vec2(300, 600));
  EXPECT_EQ(r.frameSize(), IVec2(300, 600));
  rt.Frame(1 / 60.f);
  EXPECT_EQ(r.ReadPixels().width, 300);
  w.SetSize(450, 800);
  w.PumpEvents(rt);
  w.AttachRenderer(nullptr);
  EXPECT_EQ(rt.input.screenSize, Vec2(450, 800));
}

TEST(Display, HeadlessRunsTheFrameWithANullRendererAndNoOverlay) {
  Runtime rt;
  Display d;
  EXPECT_TRUE(d.Open(rt, {.window = {.width = 300, .height = 600}, .headless = true, .dev = true}));
  EXPECT_FALSE(d.drawing());
  EXPECT_EQ(rt.input.screenSize, Vec2(300, 600));
  int passes = 0;
  d.renderer()->AddPass(0, [&](const FrameInfo& f) {
    ++passes;
    EXPECT_EQ(f.width, 300);
  });
  auto* probe = rt.CreateObject("p")->AddComponent<OverlayProbe>();
  d.BeginFrame(rt);
  rt.Frame(1 / 60.f);
  d.EndFrame();
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(probe->calls, 0);
  std::string err;
  EXPECT_FALSE(d.Screenshot("/tmp/never.png", err));
  EXPECT_NE(err.find("headless"), std::string::npos);

  EXPECT_FALSE(Display::WorldToScreen({0, 0, 5})) << "no camera";
  rt.CreateObject("cam")->AddComponent<Camera>();
  auto s = Display::WorldToScreen({0, 0, 5});
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->x, 150, 1e-3f);
  EXPECT_NEAR(s->y, 300, 1e-3f);
  EXPECT_FALSE(Display::WorldToScreen({0, 0, -5})) << "behind the camera";
}

// ---------------- developer overlay ----------------

TEST(Overlay, DrawsOverTheFrameOnlyInDeveloperMode) {
  ASSERT_TRUE(Offscreen::ok);
  Runtime rt;
  Renderer r(rt, true);
  Offscreen::window->AttachRenderer(&r);
  Overlay ov(rt, Offscreen::window, &r);
  ASSERT_TRUE(ov.available());
  r.AddPass(0, [](const FrameInfo& f) { f.batch->Quad({0, 0, 450, 800}, {0, 0, 0, 1}); });
  auto* probe = rt.CreateObject("p")->AddComponent<OverlayProbe>();
  rt.Frame(1 / 60.f);
  EXPECT_EQ(probe->calls, 0);
  EXPECT_TRUE(Near(r.ReadPixel(20, 790), {0, 0, 0}));
  ov.devMode = true;
  rt.Frame(1 / 60.f);
  EXPECT_EQ(probe->calls, 1);
  EXPECT_TRUE(Near(r.ReadPixel(20, 790), {1, 0, 1})) << "the box at the top-left";
  EXPECT_TRUE(Near(r.ReadPixel(200, 400), {0, 0, 0}));
  r.SaveScreenshot(std::string(PASTIME_BINARY_DIR) + "/render_overlay.png");
  // The label's glyphs: yellow pixels below the box, in the Chinese part too
  // (the 450-pixel window shows 0.625 pixels a design pixel).
  Image img = r.ReadPixels();
  int latin = 0, cjk = 0;
  for (int y = 42; y < 75; ++y)
    for (int x = 0; x < 180; ++x) {
      Color c = img.At(x, y);
      if (c.r > 0.5f && c.g > 0.5f && c.b < 0.3f) ++(x < 55 ? latin : cjk);
    }
  EXPECT_GT(latin, 20);
  EXPECT_GT(cjk, 40);
  ov.devMode = false;
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(Near(r.ReadPixel(20, 790), {0, 0, 0}));
  Offscreen::window->AttachRenderer(nullptr);
}

// The overlay is laid out in design pixels over the play area, as the canvas
// is: the same box lands on the same part of the game whatever the window.
TEST(Overlay, DrawsInDesignPixelsOverThePlayAreaOfAnyWindow) {
  ASSERT_TRUE(Offscreen::ok);
  struct Case {
    IVec2 window;
    IVec2 frame;  // the play area's pixels (the frame target)
  } cases[] = {
      {{450, 800}, {450, 800}},    // a phone's shape: the whole window
      {{900, 800}, {450, 800}},    // wider: pillars either side
      {{450, 1200}, {450, 1050}},  // taller than 9:21: bands above and below
      {{720, 1600}, {720, 1600}},  // a tall phone at the design width
  };
  Runtime rt;
  Renderer r(rt, true);
  Window& w = *Offscreen::window;
  w.AttachRenderer(&r);
  Overlay ov(rt, &w, &r);
  ASSERT_TRUE(ov.available());
  ov.devMode = true;
  r.AddPass(0, [](const FrameInfo& f) { f.batch->Quad({0, 0, 2000, 2000}, {0, 0, 0, 1}); });
  rt.CreateObject("p")->AddComponent<OverlayProbe>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.x) + "x" + std::to_string(c.window.y));
    w.SetSize(c.window.x, c.window.y);
    w.PumpEvents(rt);
    rt.Frame(1 / 60.f);
    Image img = r.ReadPixels();
    ASSERT_EQ(img.width, c.frame.x);
    ASSERT_EQ(img.height, c.frame.y);
    // The 120 x 60 design box: k pixels a design pixel, from the area's top-left.
    const float k = c.frame.x / 720.f;
    const int top = c.frame.y - 1;  // ReadPixel counts rows from the bottom
    EXPECT_TRUE(Near(r.ReadPixel(2, top - 2), {1, 0, 1})) << "the box's corner";
    EXPECT_TRUE(Near(r.ReadPixel(int(118 * k), top - int(58 * k)), {1, 0, 1})) << "inside the box";
    EXPECT_TRUE(Near(r.ReadPixel(int(124 * k) + 2, top - 2), {0, 0, 0})) << "right of the box";
    EXPECT_TRUE(Near(r.ReadPixel(2, top - int(64 * k) - 2), {0, 0, 0})) << "below the box";
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 720.f);
    EXPECT_NEAR(ImGui::GetIO().DisplaySize.y, c.frame.y / k, 1.f);
  }
  w.SetSize(450, 800);
  w.PumpEvents(rt);
  w.AttachRenderer(nullptr);
}

// The mouse reaches ImGui in the same design pixels: the play area's corners
// are (0, 0) and (720, its design height) whatever bands or pillars surround it.
TEST(Overlay, WindowPointsMapToDesignPixelsOfThePlayArea) {
  struct Case {
    Vec2 window;
    Vec2 point;  // window units from the top-left
    Vec2 design;
  } cases[] = {
      {{450, 800}, {0, 0}, {0, 0}},            // the whole window: 1.6 design pixels a unit
      {{450, 800}, {450, 800}, {720, 1280}},
      {{450, 800}, {225, 400}, {360, 640}},
      {{900, 800}, {225, 0}, {0, 0}},          // pillars of 225 either side
      {{900, 800}, {675, 800}, {720, 1280}},
      {{900, 800}, {100, 10}, {-200, 16}},     // on the left pillar: outside the design
      {{450, 1200}, {0, 75}, {0, 0}},          // bands of 75 above and below
      {{450, 1200}, {450, 1125}, {720, 1680}},
      {{720, 1600}, {360, 800}, {360, 800}},   // one unit a design pixel
  };
  for (const Case& c : cases) {
    Rect area = PlayArea::Fit(c.window);
    Vec2 d = overlay::WindowToDesign(c.point, area, c.window.y);
    EXPECT_NEAR(d.x, c.design.x, 0.01f) << c.window.x << "x" << c.window.y << " at " << c.point.x << "," << c.point.y;
    EXPECT_NEAR(d.y, c.design.y, 0.01f) << c.window.x << "x" << c.window.y << " at " << c.point.x << "," << c.point.y;
  }
}

TEST(Overlay, StaysOffWithoutAContext) {
  Runtime rt;
  Renderer r(rt, false);
  Overlay ov(rt, nullptr, &r);
  // Switched on by hand, yet with neither window nor context the overlay stays unavailable and the
  // frame runs without calling the probe.
  ov.devMode = true;
  auto* probe = rt.CreateObject("p")->AddComponent<OverlayProbe>();
  rt.Frame(1 / 60.f);
  EXPECT_FALSE(ov.available());
  EXPECT_EQ(probe->calls, 0);
}

}  // namespace
}  // namespace engine
