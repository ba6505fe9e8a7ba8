// Sprite animation and the developer aids.
#include "common/dev_aids.h"

#include <gtest/gtest.h>

#include "common/animation_sprite.h"
#include "common/game_data.h"
#include "engine/log.h"
#include "engine/physics/components.h"
#include "engine/render/components.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"

using namespace common;
using engine::GameObject;

namespace {

// Gives each test its own runtime, with the asset root aimed at the resource directory and the log
// capture emptied, so a log check sees only lines from the current test. TearDown puts the static
// developer flag and the asset root back, because both outlive the fixture and would otherwise
// leak into the next test.
struct Aids : ::testing::Test {
  engine::Runtime rt;
  void SetUp() override {
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::Log::ClearCapture();
  }
  void TearDown() override {
    rt.Shutdown();
    GameData::s_ForceDevMode = false;
    engine::RenderAssets::SetRoot("");
  }
  void Run(float seconds, float dt = 0.01f) {
    // Adding 0.5 rounds the frame count to the nearest whole number; 0.15 / 0.01 could come out a
    // hair under 15 in float and lose a frame.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) rt.Frame(dt);
  }
  AnimationSprite* MakeAnim(bool loop) {
    // Keeps the components from starting while the object is put together, so the frames, m_Loop
    // and m_AutoPlay are already set when Activate starts them.
    rt.buildDepth++;
    GameObject* o = rt.CreateObject("Anim");
    o->AddComponent<engine::UiImage>();
    auto* a = o->AddComponent<AnimationSprite>();
    for (const char* k : {"panel_blue", "panel_red", "panel_green"}) {
      std::string err;
      a->m_Frames.push_back({k, engine::Sprite::Load(k, err)});
      EXPECT_TRUE(a->m_Frames.back()) << err;
    }
    a->m_Loop = loop;
    a->m_AutoPlay = false;
    rt.buildDepth--;
    rt.Activate(o);
    rt.Frame(0.01f);
    return a;
  }
  std::string Shown(AnimationSprite* a) { return a->GetComponent<engine::UiImage>()->sprite.key; }
};

TEST_F(Aids, PlayedOnceThreeFramesCallBackOnceAtTheEndAndKeepTheLastFrame) {
  auto* a = MakeAnim(false);
  EXPECT_EQ(a->m_Total, 3);
  EXPECT_EQ(Shown(a), "panel_blue");
  int calls = 0;
  // Taken after MakeAnim has run its own frame, so the measured time begins at PlayOnce.
  double at = -1, t0 = rt.time.time;
  a->PlayOnce([&] {
    ++calls;
    at = rt.time.time - t0;
  });
  // Three frames end at about 0.3 s, or 0.1 s each, so 0.15 s falls in the middle of the second
  // one.
  Run(0.15f);
  EXPECT_EQ(Shown(a), "panel_red");
  Run(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 0.3, 0.015);
  EXPECT_EQ(Shown(a), "panel_green");
  EXPECT_EQ(a->m_Idx, 2);
}

TEST_F(Aids, ALoopingAnimationWrapsAndNeverCallsBack) {
  auto* a = MakeAnim(true);
  int calls = 0;
  a->PlayOnce([&] { ++calls; });
  // 0.35 s is past the 0.3 s of one round, so the index is back at 0 and the first frame shows
  // again.
  Run(0.35f);
  EXPECT_EQ(Shown(a), "panel_blue");  // wrapped past the third frame
  Run(1);
  EXPECT_EQ(calls, 0);
}

TEST_F(Aids, TheFrameCounterCountsOnlyInDeveloperMode) {
  auto* off = rt.CreateObject("Fps")->AddComponent<FPSOnGUI>();
  Run(2, 1.f / 60);
  EXPECT_FALSE(off->m_Visible);
  EXPECT_EQ(off->m_FPS, 0);

  // Set before GameData and the counter are created, so both start up with developer mode already
  // on.
  GameData::s_ForceDevMode = true;
  GameObject* gd = rt.CreateObject("GameData");
  gd->AddComponent<GameData>();
  auto* on = rt.CreateObject("Fps2")->AddComponent<FPSOnGUI>();
  // Steps that add up exactly, so the count is the rate itself.
  Run(1.5f, 1.f / 16);
  EXPECT_TRUE(on->m_Visible);
  EXPECT_EQ(on->m_FPS, 16);
  EXPECT_EQ(on->LabelText(), "FPS: 16");
  // 64 frames, enough for a count that mixes the two step sizes to be replaced by one taken at
  // 1/32 alone.
  Run(2, 1.f / 32);
  EXPECT_EQ(on->m_FPS, 32);
  // TearDown resets the flag but not this static pointer, so it is cleared here, before the
  // runtime that owns the object shuts down.
  GameData::instance = nullptr;
}

TEST_F(Aids, TheColourPickerNeedsACameraAndCoversTheScreenInFrontOfIt) {
  // With no Camera on the same object the picker only logs; the text is matched letter for letter,
  // spelling included.
  rt.CreateObject("NoCam")->AddComponent<ColorPicker>();
  EXPECT_TRUE(engine::Log::Contains("You need to dray this script to a camera!"));

  // The collider takes its width and height from the screen, so the size has to be set before the
  // picker starts.
  rt.input.screenSize = {450, 800};
  rt.buildDepth++;
  GameObject* cam = rt.CreateObject("Camera");
  cam->AddComponent<engine::Camera>()->nearClipPlane = 0.5f;
  auto* picker = cam->AddComponent<ColorPicker>();
  rt.buildDepth--;
  rt.Activate(cam);
  ASSERT_TRUE(picker->pickerCollider);
  // The near plane is at 0.5 and the centre 0.2 beyond it; with a depth of 0.1 the front face lies
  // at 0.65, still in view of the camera.
  EXPECT_FLOAT_EQ(picker->pickerCollider->center.z, 0.7f);
  EXPECT_EQ(picker->pickerCollider->size, (engine::Vec3{450, 800, 0.1f}));
  EXPECT_EQ(picker->m_pickedColor, (engine::Color{1, 1, 1, 1}));

  // The byte value is cut, not rounded: 0.5 * 255 = 127.5 gives 127.
  EXPECT_EQ(ColorPicker::ChannelLabel("R", 0.5f), "R: 0.5000\t(127)");
  EXPECT_EQ(ColorPicker::ChannelLabel("A", 1.f), "A: 1.0000\t(255)");
}

TEST_F(Aids, DebugMarkersTakeTheirColourAndDebugRenderersShowOnlyToDevelopers) {
  // Each renderer and its marker must both exist before activation, since the marker acts on the
  // renderer beside it.
  rt.buildDepth++;
  GameObject* p = rt.CreateObject("Point");
  auto* mr = p->AddComponent<engine::MeshRenderer>();
  p->AddComponent<DebugPoint>();
  GameObject* q = rt.CreateObject("Pos");
  auto* hidden = q->AddComponent<engine::MeshRenderer>();
  q->AddComponent<DbgPos>();
  rt.buildDepth--;
  rt.Activate(p);
  rt.Activate(q);
  rt.Frame(0.01f);
  EXPECT_EQ(mr->sharedMaterial()->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(hidden->enabled());

  for (int i = 0; i < 3; ++i) rt.CreateObject("c", &p->transform());
  MyEditorUtils::RemoveAllChildren(&p->transform());
  EXPECT_EQ(p->transform().childCount(), 0);  // at once, not at frame end
}

}  // namespace
