// What a player sees when a level is won: the win layer over a board,
// rendered offscreen and kept as build/<preset>/screenshots/uikit_*.png.
#include "uikit/level_kit_fixture.h"

#include <cmath>

#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

using namespace common;
using namespace kit_test;
using engine::Color;
using engine::GameObject;

namespace {

constexpr int kW = 540, kH = 960;

// KitFixture with a real renderer, so that tests can read back the pixels of the last frame. The
// window is declared before the renderer and therefore destroyed after it, which keeps the GL
// context alive for as long as the renderer needs it.
struct Picture : KitFixture {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;

  void SetUp() override {
    // A context that is already alive is reused, and `window` then stays null.
    if (!engine::gl::ContextAlive()) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      window = std::make_unique<engine::Window>();
      // GTEST_SKIP returns from SetUp, so without GL the shell is not built and the test body does
      // not run.
      if (!window->Open({})) GTEST_SKIP() << "no offscreen GL context";
    }
    KitFixture::SetUp();
    // Must follow KitFixture::SetUp, which sets 720 by 1280. With the screen equal to the frame,
    // ScreenRect positions serve directly as pixel coordinates.
    rt.input.screenSize = {kW, kH};
  }
  void MakeRenderer() override {
    renderer = std::make_unique<engine::Renderer>(rt, true);
    renderer->SetFrameSize(kW, kH);
  }
  void TearDown() override {
    // The runtime shuts down first, while the renderer still exists.
    KitFixture::TearDown();
    renderer.reset();
  }

  // A LetsPop-like board on its own canvas: painted and open roads in a
  // frame of walls.
  void MakeBoard() {
    GameObject* c = rt.CreateObject("Board");
    c->AddComponent<engine::Canvas>();
    auto add = [&](const char* name, engine::Vec2 size, engine::Vec2 pos, Color col, engine::ImageShape shape,
                   float radius) {
      GameObject* o = rt.CreateObject(name, &c->transform());
      auto& t = o->transform();
      t.isRect = true;
      t.sizeDelta = size;
      t.anchoredPosition = pos;
      // Zero width means fill the parent: the anchors go to opposite corners and a zero sizeDelta
      // adds nothing to them.
      if (size.x == 0) t.anchorMin = {0, 0}, t.anchorMax = {1, 1};
      auto* img = o->AddComponent<engine::UiImage>();
      img->color = col;
      img->shape = shape;
      img->cornerRadius = radius;
      return img;
    };
    add("Sky", {0, 0}, {0, 0}, Color::FromHex(0x86E9FFFF), engine::ImageShape::Rect, 0);
    // '#' is a wall; any other letter is painted road.
    const char* rows[] = {"#########", "#PPPPPPP#", "#P##P##P#", "#PPPPPPP#", "#P#P#P#P#",
                          "#PPP#PPP#", "#P#PPP#P#", "#PPPPPPP#", "#########"};
    float cell = 72;
    for (int r = 0; r < 9; ++r)
      for (int col = 0; col < 9; ++col) {
        bool wall = rows[r][col] == '#';
        // Cells are 66 units wide with a gap of 6. The grid is centred on its middle cell: row 0,
        // column 0 lands at (-288, 288), the top left, since y grows upwards.
        add("Cell", {cell - 6, cell - 6}, {(col - 4) * cell, (4 - r) * cell},
            Color::FromHex(wall ? 0x3A4460FF : 0xFFC94AFF), engine::ImageShape::RoundedRect, 12);
      }
  }

  Color At(float x, float y) { return renderer->ReadPixel(static_cast<int>(x), static_cast<int>(y)); }
};

// Compares colour only; alpha is ignored.
bool Near(Color a, Color b, float eps) {
  return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

// Pixels of a rectangle darker than `below` in every channel (text ink).
int Ink(engine::Renderer& r, const engine::Rect& rc, Color not_) {
  // Takes every second pixel both ways, about a quarter of the area, and counts samples that
  // differ from not_ by more than 0.1 in at least one channel, whether lighter or darker.
  int n = 0;
  for (int y = static_cast<int>(rc.y); y < static_cast<int>(rc.y + rc.h); y += 2)
    for (int x = static_cast<int>(rc.x); x < static_cast<int>(rc.x + rc.w); x += 2)
      n += !Near(r.ReadPixel(x, y), not_, 0.1f);
  return n;
}

}  // namespace

TEST_F(Picture, TheWinLayerOverABoard) {
  MakeBoard();
  SetCoins(1280);
  GameObject* win = ShowWin();
  ASSERT_TRUE(win);
  auto* w = win->GetComponent<LetPopWin>();
  Run(0.5f);  // popped in; the needle swings
  w->m_ImgArrow->m_rz = 6;
  // Without speed the needle stays at 6 degrees, inside the x5 zone, while the next frame draws it
  // there.
  w->m_ImgArrow->m_Speed = 0;
  Run(kStep);
  std::filesystem::create_directories(PASTIME_BINARY_DIR "/screenshots");
  // Saved before the colour checks, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(renderer->SaveScreenshot(PASTIME_BINARY_DIR "/screenshots/uikit_win.png"));

  // The panel is white where nothing is drawn on it, and the board shows
  // dimmed around it.
  engine::Rect panel = *engine::ui::ScreenRect(w->m_tContent->gameObject());
  EXPECT_TRUE(Near(At(panel.x + 30, panel.y + 30), {1, 1, 1, 1}, 0.12f));
  Color sky = Color::FromHex(0x86E9FFFF), corner = At(4, 4);
  // The sky's blue is 1.0, so the corner must lie between 0.05 and 0.8: darkened, but not blacked
  // out.
  EXPECT_LT(corner.b, sky.b - 0.2f);
  EXPECT_GT(corner.b, 0.05f);
  // The award and the balance are written.
  EXPECT_GT(Ink(*renderer, *engine::ui::ScreenRect(w->m_lbAwardCoin->gameObject()), {1, 1, 1, 1}), 60);
  // This label is not on the white panel, so its background colour is sampled near the top edge of
  // the frame.
  EXPECT_GT(Ink(*renderer, *engine::ui::ScreenRect(w->m_lbCoin->gameObject()), At(panel.x, kH - 8)), 30);
  // The dial: the x5 zone straight up, the x2 zones at its ends.
  engine::Rect dial = *engine::ui::ScreenRect(win->transform().Find("Content/Dial")->gameObject());
  engine::Vec2 c = dial.center();
  float rad = dial.w / 2 * 0.9f;
  // Degrees from straight up, positive to the left like the needle's angle: 0 gives (c.x, c.y +
  // rad) and 90 gives (c.x - rad, c.y).
  auto onArc = [&](float deg) {
    float a = deg * 3.14159265f / 180;
    return At(c.x - rad * std::sin(a), c.y + rad * std::cos(a));
  };
  // One sample per zone: 6 is within 12 (x5), 18 lies between 12 and 24 (x3), and 32 is beyond 24
  // (x2). The first uses -6 to keep clear of the needle at +6.
  EXPECT_TRUE(Near(onArc(-6), Color::FromHex(0xFF9A2EFF), 0.1f));
  EXPECT_TRUE(Near(onArc(18), Color::FromHex(0x46C04AFF), 0.1f));
  EXPECT_TRUE(Near(onArc(-32), Color::FromHex(0x2E9BF0FF), 0.1f));
  // The needle points at 6 degrees: dark along its line.
  float a = 6 * 3.14159265f / 180, len = dial.w / 2 * 0.5f;
  EXPECT_LT(At(c.x - len * std::sin(a), c.y + len * std::cos(a)).r, 0.35f);
}

TEST_F(Picture, TheDialogsLookFinished) {
  MakeBoard();
  // Below the skip price of 200, so the skip picture shows the coin button greyed.
  SetCoins(150);
  struct Shot {
    const char* key;
    const char* file;
  } shots[] = {{"pf_LetPopSkipDialog", "uikit_skip.png"},
               {"pf_LetPopPauseDialog", "uikit_pause.png"},
               {"pf_LetPopCoin3dDialog", "uikit_coin3d.png"}};
  for (const Shot& s : shots) {
    GameObject* d = level_kit::ShowDialog(s.key);
    ASSERT_TRUE(d) << s.key;
    Run(0.5f);
    ASSERT_TRUE(renderer->SaveScreenshot(std::string(PASTIME_BINARY_DIR "/screenshots/") + s.file));
    engine::Rect panel = *engine::ui::ScreenRect(d->transform().Find("Content")->gameObject());
    EXPECT_TRUE(Near(At(panel.x + 30, panel.y + 30), {1, 1, 1, 1}, 0.12f)) << s.key;
    // Closed before the next shot, so that the dialogs do not pile up in the later pictures.
    DialogMgr::instance->CloseDialog();
    Run(kStep);
  }
}
