#include "sprites.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ferrule/skins.h"
#include "qombi/rescue/hero_looks.h"

namespace art {

namespace {

// Light and base are the top and bottom of a face's gradient; dark is the body that shows around
// and below the face.
struct Palette {
  const char* name;
  Color light, base, dark;
};

// The shared UI palettes. Buttons and panels come in each; grey is the disabled look.
const Palette kPalettes[] = {
    {"blue", Hex(0x6FD0FF), Hex(0x2E9BF0), Hex(0x1B66B8)},
    {"green", Hex(0x9BE870), Hex(0x46C04A), Hex(0x2A8A34)},
    {"orange", Hex(0xFFCB66), Hex(0xFF9A2E), Hex(0xD0640F)},
    {"red", Hex(0xFF8E9C), Hex(0xF2546B), Hex(0xB82D45)},
    {"purple", Hex(0xC9A4FF), Hex(0x9A6BF0), Hex(0x6442BB)},
    {"grey", Hex(0xE1E5EA), Hex(0xAEB6BF), Hex(0x7D8690)},
    {"white", Hex(0xFFFFFF), Hex(0xF3EEE4), Hex(0xCFC5B3)},
    {"dark", Hex(0x56617E), Hex(0x3A4460), Hex(0x222A3E)},
};

// Compares text, not pointers. An unknown name quietly gets the first entry, blue. The reference
// stays valid because the table has static lifetime.
const Palette& Pal(const char* name) {
  for (const Palette& p : kPalettes) {
    if (std::string(p.name) == name) return p;
  }
  return kPalettes[0];
}

const Color kShadow = Hex(0x1A2340, 0.30f);
const Color kWhite = Hex(0xFFFFFF);

// ---- 9-slice panels and buttons (drawn in pixels) ---------------------------------------------

void Panel(Image& im, const Palette& p) {
  // Pixel coordinates work here because panels are registered with design 0, which gives scale 1.
  const float w = static_cast<float>(im.width()), h = static_cast<float>(im.height());
  // The 10 pixels left below hold the shadow: an offset of 5 plus a softness of 5 ends exactly at
  // the image edge. Corners end at 6 + 28 = 34, inside the 40-pixel side border, so stretching
  // doesn't distort them.
  Shape body = RoundRect(6, 4, w - 6, h - 10, 28);
  im.Shadow(body, {0, 5}, 5, kShadow);
  im.Fill(body, p.dark);
  // Inset by 5 with a radius 5 smaller, which keeps the rim evenly wide round the corners.
  Shape face = RoundRect(11, 9, w - 11, h - 15, 23);
  im.Fill(face, Linear({0, 9}, p.light, {0, h - 15}, p.base));
  // The gloss ends at row 34, inside the 44-pixel top border, so it keeps its height when the
  // panel is stretched.
  im.Fill(Intersect(face, RoundRect(17, 13, w - 17, 34, 14)), Hex(0xFFFFFF, 0.22f));
}

void Button(Image& im, const Palette& p) {
  const float w = static_cast<float>(im.width()), h = static_cast<float>(im.height());
  // Leaves 8 pixels below for the shadow, offset 4 plus softness 4.
  Shape lip = RoundRect(6, 4, w - 6, h - 8, 36);
  im.Shadow(lip, {0, 4}, 4, kShadow);
  im.Fill(lip, p.dark);
  // Ends 10 pixels above the lip, whose exposed strip makes the button look raised. The face's
  // lower corners begin 18 + 36 = 54 pixels from the bottom, which is why the bottom border is 56
  // while the others are 48.
  Shape face = RoundRect(6, 4, w - 6, h - 18, 36);
  im.Fill(face, Linear({0, 4}, p.light, {0, h - 18}, p.base));
  im.Fill(Intersect(face, RoundRect(22, 10, w - 22, 34, 12)), Hex(0xFFFFFF, 0.30f));
}

// ---- Ferrule shop pictures (256-unit box): each skin as it plays ------------------------------

Color FromSkin(ferrule::skins::Rgb c) { return {c.r, c.g, c.b, 1}; }

// A post seen from the front and a little above, as the board's camera sees it.
void DrawPost(Image& im, const ferrule::skins::PostSkin& look, float cx, float baseY) {
  Color base = FromSkin(ferrule::skins::FromHex(look.base)), rod = FromSkin(ferrule::skins::FromHex(look.rod));
  Shape foot = look.square ? Polygon({{cx - 86, baseY}, {cx, baseY - 26}, {cx + 86, baseY}, {cx, baseY + 26}})
                           : Ellipse({cx, baseY}, {84, 26});
  Shape side = look.square ? Polygon({{cx - 86, baseY}, {cx, baseY + 26}, {cx + 86, baseY}, {cx + 86, baseY + 14},
                                      {cx, baseY + 40}, {cx - 86, baseY + 14}})
                           : Union(Ellipse({cx, baseY + 12}, {84, 26}), RoundRect(cx - 84, baseY, cx + 84, baseY + 12, 0));
  im.Shadow(side, {0, 6}, 6, kShadow);
  im.Fill(side, Shade(base, -0.3f));
  im.Fill(foot, Linear({0, baseY - 26}, Shade(base, 0.2f), {0, baseY + 26}, base));
  Shape stick = RoundRect(cx - 9, 40, cx + 9, baseY, 8);
  im.Fill(stick, Linear({cx - 9, 0}, Shade(rod, 0.15f), {cx + 9, 0}, Shade(rod, -0.2f)));
}

// One ring of a ring skin centred at c.
void DrawRing(Image& im, ferrule::skins::RingShape shape, Color col, V2 c) {
  using ferrule::skins::RingShape;
  Shape s;
  switch (shape) {
    case RingShape::Torus: s = Subtract(Ellipse(c, {56, 22}), Ellipse({c.x, c.y - 4}, {20, 7})); break;
    case RingShape::Puck: s = RoundRect(c.x - 56, c.y - 15, c.x + 56, c.y + 15, 12); break;
    case RingShape::Box: s = RoundRect(c.x - 48, c.y - 19, c.x + 48, c.y + 19, 5); break;
    case RingShape::Bead: s = Ellipse(c, {56, 25}); break;
    case RingShape::Gem: s = Polygon({{c.x - 58, c.y}, {c.x - 18, c.y - 22}, {c.x + 18, c.y - 22}, {c.x + 58, c.y},
                                      {c.x + 18, c.y + 22}, {c.x - 18, c.y + 22}}); break;
    case RingShape::Pill: s = Capsule({c.x - 40, c.y}, {c.x + 40, c.y}, 18); break;
  }
  im.Fill(s, Linear({0, c.y - 24}, Shade(col, 0.35f), {0, c.y + 24}, Shade(col, -0.25f)));
  im.Fill(Intersect(s, Ellipse({c.x - 14, c.y - 10}, {26, 5})), Hex(0xFFFFFF, 0.35f));
}

// A ring skin: three rings of its colours on the plain post.
void RingPicture(Image& im, int skin) {
  const auto& look = ferrule::skins::kRingSkins[skin];
  DrawPost(im, ferrule::skins::kPostSkins[0], 128, 210);
  const int colours[3] = {8, 6, 1};  // red, green, cyan: far apart in every set
  for (int k = 0; k < 3; ++k)
    DrawRing(im, look.shape, FromSkin(ferrule::skins::RingColour(skin, colours[k])), {128, 186 - 46.0f * k});
}

// A post skin with two rings of the first set on it.
void PostPicture(Image& im, int skin) {
  DrawPost(im, ferrule::skins::kPostSkins[skin], 128, 200);
  for (int k = 0; k < 2; ++k)
    DrawRing(im, ferrule::skins::RingShape::Torus, FromSkin(ferrule::skins::RingColour(0, k == 0 ? 2 : 5)),
             {128, 176 - 46.0f * k});
}

// A background skin: its floor under a plain post.
void FloorPicture(Image& im, int skin) {
  Color floor = FromSkin(ferrule::skins::FromHex(ferrule::skins::kFloors[skin]));
  Shape tile = RoundRect(18, 18, 238, 238, 30);
  im.Fill(tile, Linear({0, 18}, Shade(floor, 0.12f), {0, 238}, Shade(floor, -0.12f)));
  im.Fill(Ellipse({128, 204}, {90, 20}), Hex(0x1A2340, 0.18f), 8);
  DrawPost(im, ferrule::skins::kPostSkins[0], 128, 196);
}

// ---- round icons (drawn in a 256-unit box) ----------------------------------------------------

void Badge(Image& im, const Palette& p, const Shape& glyph) {
  // The disc reaches down to 236 and its shadow to 252, so both fit in the 256-unit box.
  const V2 c{128, 124};
  im.Shadow(Circle(c, 112), {0, 8}, 8, kShadow);
  im.Fill(Circle(c, 112), p.dark);
  // Smaller and 6 units higher than the disc, so the dark rim is 2 units at the top and 14 at the
  // bottom.
  Shape face = Circle({128, 118}, 104);
  im.Fill(face, Linear({128, 16}, p.light, {128, 224}, p.base));
  im.Fill(Intersect(face, Ellipse({128, 58}, {78, 38})), Hex(0xFFFFFF, 0.20f));
  // Lifts the glyph towards the raised face. Its shadow has to be painted before the glyph itself.
  Shape g = Move(glyph, {0, -4});
  im.Shadow(g, {0, 6}, 3, WithAlpha(Shade(p.dark, -0.35f), 0.45f));
  im.Fill(g, kWhite);
}

void GlyphOnly(Image& im, const Shape& glyph) {
  // Moves the glyph from its centre at 124 to the middle of the box at 128, as there is no badge
  // to line up with.
  Shape g = Move(glyph, {0, 4});
  im.Shadow(g, {0, 5}, 4, Hex(0x1A2340, 0.25f));
  im.Fill(g, kWhite);
}

// Glyphs are white silhouettes centred near (128, 124), about 140 units across.
Shape Speaker() {
  // Growing the polygon by 6 rounds its corners; the outline is drawn that much smaller to allow
  // for it.
  return Grow(Polygon({{62, 102}, {88, 102}, {118, 74}, {118, 174}, {88, 146}, {62, 146}}), 6);
}

Shape SoundOn() {
  // Both arcs share a centre. Their bands run from 30 to 46 and from 60 to 76, leaving a gap of 14
  // between the waves.
  return Union({Move(Speaker(), {-6, 0}), Arc({116, 124}, 38, 16, -48, 48), Arc({116, 124}, 68, 16, -48, 48)});
}

// half is the reach along each axis before the round ends, so the cross spans 2 * (half + r): 118
// units for half 44 and r 15.
Shape Cross(V2 c, float half, float r) {
  return Union(Capsule({c.x - half, c.y - half}, {c.x + half, c.y + half}, r),
               Capsule({c.x + half, c.y - half}, {c.x - half, c.y + half}, r));
}

Shape SoundOff() { return Union(Move(Speaker(), {-6, 0}), Cross({164, 124}, 20, 9)); }

Shape Phone() {
  return Union(Subtract(RoundRect(98, 62, 158, 186, 16), RoundRect(108, 78, 148, 158, 4)),
               Circle({128, 172}, 6));
}

Shape Buzz() {
  std::vector<V2> left = {{78, 88}, {64, 104}, {80, 120}, {64, 136}, {80, 152}, {66, 166}};
  std::vector<V2> right;
  // Mirrors about x = 128, the centre line of the phone: 78 becomes 178.
  for (V2 p : left) right.push_back({256 - p.x, p.y});
  return Union(Polyline(left, 10), Polyline(right, 10));
}

Shape VibrationOn() { return Union(Phone(), Buzz()); }

Shape Slashed(Shape s) {
  V2 a{66, 66}, b{190, 182};
  // The cut is 10 units wider on each side than the bar added back, so the slash stays readable
  // against a white glyph. Cutting after the union would remove the bar too.
  return Union(Subtract(s, Capsule(a, b, 19)), Capsule(a, b, 9));
}

Shape VibrationOff() { return Slashed(Union(Phone(), Buzz())); }

Shape Gear() {
  const V2 c{128, 124};
  std::vector<Shape> parts = {Circle(c, 50)};
  // Eight copies of the top tooth, 45 degrees apart. A tooth reaches down to 84 while the hub
  // starts at 74, so they overlap without a seam.
  for (int k = 0; k < 8; ++k) parts.push_back(Rotate(RoundRect(115, 54, 141, 84, 6), c, 45.0f * k));
  // The hole is cut last, from teeth and hub together.
  return Subtract(Union(std::move(parts)), Circle(c, 21));
}

Shape Home() {
  Shape roof = Grow(Polygon({{128, 60}, {196, 120}, {60, 120}}), 8);
  Shape body = RoundRect(82, 110, 174, 186, 10);
  Shape chimney = RoundRect(156, 66, 176, 104, 4);
  // The door runs to 196, past the body's bottom at 186, so it is open at the ground and its lower
  // rounded corners fall outside the body.
  return Subtract(Union({roof, body, chimney}), RoundRect(114, 140, 142, 196, 7));
}

Shape Pause() { return Union(RoundRect(86, 72, 116, 176, 10), RoundRect(140, 72, 170, 176, 10)); }

Shape Replay() {
  const V2 c{128, 126};
  // The arrowhead sits at 210 degrees, 10 past the end of the arc, so its base covers the arc's
  // round cap.
  const float r = 50, a1 = 210.0f * 3.14159265f / 180.0f;
  V2 end{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  // The tangent points the way angles grow, clockwise on screen, so the head continues the sweep:
  // its tip lies 26 units ahead and its base spans 24 to each side.
  V2 tangent{-std::sin(a1), std::cos(a1)}, normal{std::cos(a1), std::sin(a1)};
  Shape head = Grow(Polygon({end + tangent * 26.0f, end + normal * 24.0f, end - normal * 24.0f}), 3);
  return Union(Arc(c, r, 20, -50, 200), head);
}

Shape Skip() {
  return Union({Grow(Polygon({{68, 82}, {116, 124}, {68, 166}}), 6), Grow(Polygon({{118, 82}, {166, 124}, {118, 166}}), 6),
                RoundRect(170, 76, 192, 172, 8)});
}

Shape Video() {
  Shape body = RoundRect(56, 84, 158, 166, 18);
  Shape lens = Grow(Polygon({{162, 124}, {198, 98}, {198, 150}}), 5);
  return Union(Subtract(body, Grow(Polygon({{94, 106}, {126, 125}, {94, 144}}), 3)), lens);
}

Shape Close() { return Cross({128, 124}, 44, 15); }

Shape Calendar() {
  Shape body = RoundRect(64, 74, 192, 188, 20);
  // Cuts right across the body, splitting the header from the page below.
  body = Subtract(body, RoundRect(64, 102, 192, 109, 0));
  body = Subtract(body, Polyline({{98, 144}, {120, 164}, {160, 124}}, 16));
  Shape tabs = Union(RoundRect(90, 56, 108, 90, 8), RoundRect(148, 56, 166, 90, 8));
  // Cutting the tabs out 5 units larger before adding them back leaves a clear gap round each one.
  return Union(Subtract(body, Grow(tabs, 5)), tabs);
}

Shape MoreGames() {
  return Union({RoundRect(68, 62, 122, 116, 14), Circle({161, 89}, 28), RoundRect(68, 132, 122, 186, 14),
                RoundRect(134, 132, 188, 186, 14)});
}

Shape Download() {
  Shape shaft = Capsule({128, 56}, {128, 124}, 13);
  Shape head = Grow(Polygon({{92, 110}, {164, 110}, {128, 150}}), 5);
  // An open path, so the top of the tray stays open for the arrow.
  Shape tray = Polyline({{66, 144}, {66, 182}, {190, 182}, {190, 144}}, 18);
  return Union({shaft, head, tray});
}

// Undo: half a turn over the top, the head at the left end pointing back
// down, so it reads apart from the full-turn replay arrow.
Shape Undo() {
  const V2 c{134, 132};
  const float r = 46;
  Shape head = Grow(Polygon({{c.x - r - 30, c.y - 6}, {c.x - r + 30, c.y - 6}, {c.x - r, c.y + 34}}), 4);
  Shape tail = Capsule({c.x + r, c.y}, {c.x + r - 6, c.y + 40}, 10);
  return Union({Arc(c, r, 20, 180, 360), head, tail});
}

// The guide's pointer: a bold arrow pointing up.
Shape ArrowUp() {
  Shape head = Grow(Polygon({{128, 50}, {188, 120}, {68, 120}}), 6);
  return Union(head, RoundRect(106, 110, 150, 200, 12));
}

// A closed padlock with its keyhole.
Shape Padlock() {
  Shape body = RoundRect(70, 112, 186, 200, 18);
  Shape shackle = Union({Arc({128, 112}, 38, 18, 180, 360), RoundRect(81, 110, 99, 124, 0),
                         RoundRect(157, 110, 175, 124, 0)});
  Shape hole = Union(Circle({128, 146}, 13), RoundRect(122, 146, 134, 178, 5));
  return Union(Subtract(body, hole), shackle);
}

// A tick: what is owned already.
Shape Tick() { return Polyline({{74, 126}, {112, 164}, {184, 88}}, 26); }

// Alternates outer and inner points every 36 degrees. With y down, the default of -90 puts the
// first tip at the top.
Shape Star(V2 c, float outer, float inner, float rotate_deg = -90) {
  std::vector<V2> pts;
  for (int k = 0; k < 10; ++k) {
    float a = (rotate_deg + 36.0f * k) * 3.14159265f / 180.0f;
    float r = k % 2 ? inner : outer;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return Polygon(pts);
}

void Coin(Image& im) {
  const V2 c{128, 124};
  im.Shadow(Circle(c, 112), {0, 8}, 8, kShadow);
  im.Fill(Circle(c, 112), Hex(0xD0820A));
  // The face touches the disc at the top and ends 16 units above its bottom, which shows the
  // coin's thickness.
  Shape face = Circle({128, 116}, 104);
  im.Fill(face, Linear({128, 12}, Hex(0xFFE37A), {128, 220}, Hex(0xF6B024)));
  im.Fill(Ring({128, 116}, 80, 9), Hex(0xE39A12));
  Shape star = Grow(Star({128, 118}, 52, 24), 4);
  im.Shadow(star, {0, 5}, 2, Hex(0xC27407, 0.8f));
  im.Fill(star, Linear({128, 64}, Hex(0xFFF6C4), {128, 170}, Hex(0xFFD04A)));
  im.Fill(Intersect(face, Ellipse({100, 56}, {46, 22})), Hex(0xFFFFFF, 0.35f));
}

// ---- game icons (256 units, app-icon squares) -------------------------------------------------

// Draws inside the rounded square so nothing spills past the icon's corners.
struct IconFrame {
  // A reference, so the frame must not outlive the image it draws on.
  Image& im;
  Shape clip;
  void Fill(const Shape& s, Color c, float soft = 0) const { im.Fill(Intersect(s, clip), c, soft); }
  void Fill(const Shape& s, const Paint& p, float soft = 0) const { im.Fill(Intersect(s, clip), p, soft); }
};

// Call first: it paints the shadow and background unclipped, then hands back the same square as
// the clip for everything that follows. The shadow ends at 244 + 6 + 6 = 256, the edge of the box.
IconFrame AppIcon(Image& im, Color top, Color bottom) {
  Shape sq = RoundRect(10, 8, 246, 244, 56);
  im.Shadow(sq, {0, 6}, 6, kShadow);
  im.Fill(sq, Linear({0, 8}, top, {0, 244}, bottom));
  return {im, sq};
}

// Call last, since the gloss and rim have to lie over the artwork. The rim is a 5-unit band
// centred 3 units inside the square, so it stays within the edge and needs no clip.
void FinishIcon(const IconFrame& f) {
  f.Fill(Ellipse({128, 20}, {150, 60}), Hex(0xFFFFFF, 0.12f));
  f.im.Fill(Outline(Grow(f.clip, -3), 5), Hex(0xFFFFFF, 0.28f));
}

void Ball(const IconFrame& f, V2 c, float r, Color base) {
  f.Fill(Circle(c, r), Shade(base, -0.18f));
  // Shifted up and left at 0.9 of the radius, which keeps it inside the disc and leaves a darker
  // crescent at the lower right. The gradient's centre and the highlight sit on the same lit side.
  f.Fill(Circle({c.x - r * 0.06f, c.y - r * 0.06f}, r * 0.9f),
         Radial({c.x - r * 0.35f, c.y - r * 0.4f}, r * 1.4f, Shade(base, 0.5f), base));
  f.Fill(Ellipse({c.x - r * 0.35f, c.y - r * 0.45f}, {r * 0.35f, r * 0.22f}), Hex(0xFFFFFF, 0.7f));
}

void LetsPop(Image& im) {
  IconFrame f = AppIcon(im, Hex(0x86E9FF), Hex(0x2C8FE0));
  // Indexed by row, then column; painted tiles mark the trail leading to the ball.
  const bool painted[3][4] = {{false, false, false, false}, {true, true, true, false}, {true, false, false, false}};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      // A step of 52 with tiles of 44 leaves gaps of 8.
      float x = 28 + i * 52.0f, y = 92 + j * 52.0f;
      Color top = painted[j][i] ? Hex(0xFF6FA8) : Hex(0xEEF7FF);
      // The tile's side: the same shape 5 units lower and darker, painted first so the top covers
      // all but a strip.
      f.Fill(RoundRect(x, y + 5, x + 44, y + 49, 10), Shade(painted[j][i] ? top : Hex(0xB7D3EA), -0.2f));
      f.Fill(RoundRect(x, y, x + 44, y + 44, 10), top);
    }
  }
  for (auto [a, b] : {std::pair{V2{140, 136}, V2{164, 136}}, {V2{132, 150}, V2{160, 150}}, {V2{142, 164}, V2{164, 164}}}) {
    f.Fill(Capsule(a, b, 4.0f), Hex(0xFFFFFF, 0.9f));
  }
  // Painted before the ball, which rests at 148 + 30 = 178, so the ball covers the middle of its
  // shadow.
  f.Fill(Ellipse({204, 176}, {24, 6}), Hex(0x10305A, 0.3f), 3);
  Ball(f, {204, 148}, 30, Hex(0xFF4F8F));
  // A sparkle where the ball has just painted.
  f.Fill(Grow(Star({62, 58}, 18, 6), 1), Hex(0xFFFFFF, 0.9f));
  FinishIcon(f);
}

void Popcan(Image& im) {
  IconFrame f = AppIcon(im, Hex(0xFFD86E), Hex(0xFF7E3A));
  // Reaches beyond the icon on purpose; the frame's clip trims it to the rounded corners.
  f.Fill(RoundRect(-20, 178, 276, 280, 0), Hex(0xA63A27));
  for (int row = 0; row < 3; ++row) {
    // Odd rows shift by half a brick, so the joints don't line up. Running from -1 to 5 fills the
    // width with either offset, and the clip removes the rest.
    float y = 182 + row * 30.0f, off = row % 2 ? -30.0f : 0.0f;
    for (int k = -1; k < 6; ++k) {
      float x = off + k * 60.0f;
      f.Fill(RoundRect(x + 2, y, x + 58, y + 26, 5), Hex(0xE0613F));
      f.Fill(RoundRect(x + 6, y + 3, x + 54, y + 8, 2), Hex(0xF58A62));
    }
  }
  // The can.
  f.Fill(Ellipse({132, 180}, {44, 8}), Hex(0x5A1A10, 0.35f), 3);
  Shape body = RoundRect(96, 70, 164, 180, 12);
  // Both points share the same y, so the gradient runs across the can and suggests a round side.
  f.Fill(body, Linear({96, 0}, Hex(0xE8304E), {164, 0}, Hex(0xA3122E)));
  // The intersection keeps the label band within the can's outline.
  f.Fill(Intersect(body, RoundRect(96, 106, 164, 142, 0)), Hex(0xFFF4E6));
  f.Fill(Grow(Star({130, 124}, 14, 6), 1), Hex(0xE8304E));
  f.Fill(Capsule({110, 84}, {110, 166}, 5), Hex(0xFFFFFF, 0.4f));
  // The rim's radius of 34 equals half the can's width, so the ellipses here and at the bottom
  // close the cylinder.
  f.Fill(Ellipse({130, 72}, {34, 9}), Hex(0xDDE2EA));
  f.Fill(Ellipse({130, 72}, {26, 6}), Hex(0xA9B2BE));
  f.Fill(Ellipse({130, 178}, {34, 6}), Hex(0xB8BFC9));
  // A ball on its way.
  for (auto [a, b] : {std::pair{V2{20, 48}, V2{50, 70}}, {V2{18, 74}, V2{44, 88}}}) {
    f.Fill(Capsule(a, b, 4), Hex(0xFFFFFF, 0.75f));
  }
  Ball(f, {66, 88}, 20, Hex(0x3FA8FF));
  FinishIcon(f);
}

void Ferrule(Image& im) {
  IconFrame f = AppIcon(im, Hex(0xCFB0FF), Hex(0x7446DC));
  f.Fill(RoundRect(26, 200, 230, 222, 10), Hex(0xA8682F));
  f.Fill(RoundRect(26, 196, 230, 214, 9), Hex(0xD39555));
  // Post centres; the ring calls below repeat these x values and must be changed with them.
  const float posts[3] = {68, 128, 188};
  for (float x : posts) {
    f.Fill(RoundRect(x - 7, 96, x + 7, 200, 7), Hex(0xF4DDB8));
    f.Fill(RoundRect(x - 7, 96, x - 2, 200, 3), Hex(0xFFFFFF, 0.4f));
  }
  // Draws one ring with y as its top edge. It is 23 units high in all and the stacks step by 22,
  // so each ring overlaps the one below by a unit and no gap shows.
  auto ring = [&](float x, float y, Color c) {
    f.Fill(RoundRect(x - 30, y + 3, x + 30, y + 23, 10), Shade(c, -0.3f));
    f.Fill(RoundRect(x - 30, y, x + 30, y + 19, 10), c);
    f.Fill(RoundRect(x - 22, y + 4, x + 22, y + 8, 2), Hex(0xFFFFFF, 0.4f));
  };
  const Color red = Hex(0xFF5468), yellow = Hex(0xFFD23F), teal = Hex(0x3FE0C5);
  ring(68, 174, red);
  ring(68, 152, red);
  ring(68, 130, yellow);
  ring(128, 174, teal);
  ring(128, 152, teal);
  ring(188, 174, yellow);
  // One ring lifted, on its way to the third post.
  f.Fill(Arc({158, 96}, 34, 5, 200, 330), Hex(0xFFFFFF, 0.55f));
  // Its lowest point is 79, above the post's top at 96, so it hangs free. Drawn after the arc to
  // cover its end.
  ring(188, 56, red);
  FinishIcon(f);
}

void HousePaint(Image& im) {
  IconFrame f = AppIcon(im, Hex(0xC4F58A), Hex(0x36B35E));
  f.Fill(RoundRect(-10, 212, 266, 280, 0), Hex(0x2E9A4F));
  Shape walls = RoundRect(50, 124, 176, 214, 6);
  f.Fill(walls, Hex(0xFFF4E0));
  // Recolours the walls left of x = 116 by intersecting with them, so the paint can't run past the
  // house. The next fill covers the seam.
  f.Fill(Intersect(walls, RoundRect(40, 110, 116, 224, 0)), Hex(0x4DA6FF));
  f.Fill(Intersect(walls, Capsule({116, 124}, {116, 214}, 3)), Hex(0x2F7FD6));
  // Painted after the walls so that it hides their top edge.
  f.Fill(Grow(Polygon({{40, 130}, {113, 66}, {186, 130}}), 6), Hex(0xE5533D));
  f.Fill(RoundRect(36, 124, 190, 136, 6), Hex(0xC23E2B));
  f.Fill(RoundRect(98, 162, 130, 214, 6), Hex(0x9C5F37));
  f.Fill(RoundRect(138, 146, 164, 172, 4), Hex(0x8ED6FF));
  f.Fill(RoundRect(64, 146, 90, 172, 4), Hex(0xCDEBFF));
  // The roller.
  f.Fill(Polyline({{224, 78}, {236, 78}, {236, 114}, {200, 126}, {200, 150}}, 8), Hex(0x606A78));
  f.Fill(RoundRect(190, 146, 210, 212, 9), Hex(0x2F3A4A));
  f.Fill(RoundRect(148, 60, 228, 96, 16), Hex(0x2F7FD6));
  f.Fill(RoundRect(148, 60, 228, 84, 14), Hex(0x4DA6FF));
  f.Fill(RoundRect(158, 66, 218, 72, 3), Hex(0xFFFFFF, 0.45f));
  f.Fill(Capsule({170, 96}, {170, 112}, 5), Hex(0x4DA6FF));
  FinishIcon(f);
}

void Maze(Image& im) {
  IconFrame f = AppIcon(im, Hex(0x98F3EA), Hex(0x22A7C4));
  const Color plates[] = {Hex(0xFF6B9A), Hex(0xFFD23F), Hex(0x6C8CFF), Hex(0xFF9A3D), Hex(0x5BD97A),
                          Hex(0xB07CFF)};
  const float offsets[] = {0, 5, -4, 6, -3, 2};
  for (int k = 0; k < 6; ++k) {
    // Builds from the bottom up in steps of 17, so each plate is painted over the one below. The
    // sideways offsets make the stack look uneven.
    float y = 214 - k * 17.0f, x = 128 + offsets[k];
    f.Fill(RoundRect(x - 58, y, x + 58, y + 16, 8), Shade(plates[k], -0.28f));
    f.Fill(RoundRect(x - 58, y - 3, x + 58, y + 10, 7), plates[k]);
    f.Fill(RoundRect(x - 46, y, x + 46, y + 3, 1.5f), Hex(0xFFFFFF, 0.45f));
  }
  // A plate flying in from the side.
  for (auto [a, b] : {std::pair{V2{224, 86}, V2{248, 86}}, {V2{228, 100}, V2{250, 100}}}) {
    f.Fill(Capsule(a, b, 3), Hex(0xFFFFFF, 0.7f));
  }
  f.Fill(RoundRect(176, 88, 222, 100, 6), Shade(Hex(0xFF6B9A), -0.28f));
  f.Fill(RoundRect(176, 85, 222, 96, 6), Hex(0xFF6B9A));
  // The figure on top, arms up.
  const float base = 128;
  const Color skin = Hex(0xFFD9B5), shirt = Hex(0xFFFFFF), trousers = Hex(0x34405A);
  // Every part is placed relative to base, so the figure moves as a whole. The feet end at 128,
  // just inside the top plate, whose face starts at 126. Legs and arms come before the shirt,
  // which hides where they join.
  f.Fill(Capsule({120, base - 6}, {120, base - 26}, 6), trousers);
  f.Fill(Capsule({136, base - 6}, {136, base - 26}, 6), trousers);
  f.Fill(Capsule({112, base - 54}, {94, base - 76}, 6), skin);
  f.Fill(Capsule({144, base - 54}, {162, base - 76}, 6), skin);
  f.Fill(RoundRect(110, base - 62, 146, base - 22, 13), shirt);
  f.Fill(Circle({128, base - 80}, 17), skin);
  // Keeps just the part of the circle above base - 86, so the hair stops short of the eyes at base
  // - 81.
  f.Fill(Intersect(Circle({128, base - 82}, 18), RoundRect(100, base - 104, 156, base - 86, 0)), Hex(0x4A2E1E));
  f.Fill(Circle({122, base - 81}, 2.5f), Hex(0x2A2A3A));
  f.Fill(Circle({134, base - 81}, 2.5f), Hex(0x2A2A3A));
  // Angles run clockwise from the right with y down, so 20 to 160 is the lower part of the circle
  // and gives a smile.
  f.Fill(Arc({128, base - 77}, 6, 2.5f, 20, 160), Hex(0x2A2A3A));
  FinishIcon(f);
}

void Qombi(Image& im) {
  IconFrame f = AppIcon(im, Hex(0x7FD6FF), Hex(0x4C6FF0));
  f.Fill(RoundRect(-10, 216, 74, 280, 12), Hex(0x3DBE6E));
  f.Fill(RoundRect(196, 216, 280, 280, 12), Hex(0x3DBE6E));
  f.Fill(RoundRect(-10, 216, 74, 226, 5), Hex(0x7BE39A));
  f.Fill(RoundRect(196, 216, 280, 226, 5), Hex(0x7BE39A));
  for (int k = 0; k < 6; ++k) {
    // Six spikes of 20 units run from 78 to 198, filling the gap between the two platforms. Their
    // bases lie below the square and are clipped.
    float x = 78 + k * 20.0f;
    f.Fill(Grow(Polygon({{x, 250}, {x + 10, 228}, {x + 20, 250}}), 1), Hex(0xE8EDF5));
  }
  f.Fill(RoundRect(-10, 0, 266, 34, 0), Hex(0x6B4A2E));
  f.Fill(RoundRect(-10, 28, 266, 36, 0), Hex(0x4F3520));
  const V2 hook{84, 40};
  // Shares its centre with the rope's hook, so it traces the path of a swing.
  f.Fill(Arc(hook, 182, 5, 35, 125), Hex(0xFFFFFF, 0.4f));
  f.Fill(Ring(hook, 8, 5), Hex(0xC9CED6));
  // The hero is drawn around its hands and scaled up there, so the rope meets the grip.
  const V2 hands{146, 84};
  // The figure's coordinates are given before this shift and scaling. The hand at (147, 113) moves
  // to (142, 85) and scales to about (141, 85), the other lands near (151, 85), and together they
  // straddle the grip at (146, 84).
  auto hero = [&](Shape s, Color c) { f.Fill(Scale(Move(s, V2{-5, -28}), hands, 1.2f), c); };
  // Painted before the hero, so the hands close over the rope's end.
  f.Fill(Capsule(hook, hands, 4.0f), Hex(0xE3B777));
  const Color skin = Hex(0xFFD9B5), cape = Hex(0xE53935), suit = Hex(0x2F5BFF), dark = Hex(0x2A2A3A);
  // First of the hero's parts, which puts it behind the body.
  hero(Grow(Polygon({{138, 166}, {164, 166}, {184, 214}, {124, 218}}), 3), cape);
  hero(Capsule({140, 168}, {147, 113}, 5.5f), skin);
  hero(Capsule({162, 168}, {155, 113}, 5.5f), skin);
  hero(Capsule({145, 198}, {138, 226}, 6.5f), Hex(0x26324A));
  hero(Capsule({159, 198}, {166, 224}, 6.5f), Hex(0x26324A));
  hero(RoundRect(136, 164, 166, 204, 11), suit);
  hero(Circle({151, 182}, 7), Hex(0xFFD23F));
  hero(Circle({151, 150}, 17), skin);
  hero(RoundRect(134, 136, 168, 146, 5), cape);
  hero(Circle({145, 152}, 2.5f), dark);
  hero(Circle({157, 152}, 2.5f), dark);
  hero(Arc({151, 155}, 6, 2.5f, 20, 160), dark);
  FinishIcon(f);
}


// ---- QOMBI skin shop (pictures drawn in a 256-unit box, cards in pixels) ----------------------

// Fills with a top-lit gradient: the bright, rounded look of the other pictures.
void Lit(Image& im, const Shape& s, Color c, float amount = 0.22f) {
  im.Fill(s, Linear({0, s.box.y0}, Shade(c, amount), {0, s.box.y1}, Shade(c, -amount * 0.8f)));
}

// A hero skin standing, seen from the front as the shop's model turns to it.
void HeroPortrait(Image& im, int idx) {
  using qombi::rescue::looks::Headwear;
  const auto& look = qombi::rescue::looks::kHeroLooks[idx];
  const Color shirt = Hex(look.shirt), trousers = Hex(look.trousers), skin = Hex(look.skin), shoes = Hex(look.shoes),
              hat = Hex(look.hat), extra = Hex(look.extra), dark = Hex(0x1B1B1B);
  const Color line = Hex(0x1A2340, 0.55f);
  auto outlined = [&](const Shape& s, Color c) {
    im.Fill(Grow(s, 3.5f), line);
    Lit(im, s, c);
  };
  im.Fill(Ellipse({128, 240}, {62, 10}), Hex(0x1A2340, 0.25f), 4);
  // Legs and shoes.
  for (float x : {108.0f, 148.0f}) {
    outlined(Capsule({x, 178}, {x, 214}, 12), trousers);
    outlined(RoundRect(x - 15, 214, x + 17, 234, 8), shoes);
  }
  // Arms behind the body's edge, hands below.
  outlined(Capsule({84, 134}, {66, 180}, 11), shirt);
  outlined(Capsule({172, 134}, {190, 180}, 11), shirt);
  outlined(Circle({64, 186}, 11), skin);
  outlined(Circle({192, 186}, 11), skin);
  Shape body = RoundRect(82, 118, 174, 196, 34);
  outlined(body, shirt);
  im.Fill(Intersect(body, RoundRect(70, 178, 186, 190, 0)), trousers);
  im.Fill(Intersect(body, Ellipse({110, 136}, {20, 10})), Hex(0xFFFFFF, 0.25f));
  // Head.
  const V2 h{128, 82};
  Shape head = Circle(h, 44);
  const Headwear hw = look.headwear;
  auto cap = [&](float bottom) { return Intersect(Circle(h, 47), RoundRect(60, 0, 196, bottom, 0)); };
  // What sits behind the head goes first.
  if (hw == Headwear::Bun) outlined(Circle({128, 34}, 20), extra);
  if (hw == Headwear::Hair || hw == Headwear::Bow) outlined(Circle(h, 47), hat);
  outlined(head, skin);
  im.Fill(Circle({106, 100}, 8), Hex(0xFF7A7A, 0.35f), 3);
  im.Fill(Circle({150, 100}, 8), Hex(0xFF7A7A, 0.35f), 3);
  im.Fill(Ellipse({112, 88}, {6, 8}), dark);
  im.Fill(Ellipse({144, 88}, {6, 8}), dark);
  im.Fill(Circle({114, 85}, 2), kWhite);
  im.Fill(Circle({146, 85}, 2), kWhite);
  im.Fill(Arc({128, 100}, 10, 3.5f, 25, 155), Hex(0xA0453A));
  switch (hw) {
    case Headwear::Cap:
      outlined(cap(66), hat);
      outlined(RoundRect(80, 60, 176, 72, 6), Shade(extra, -0.15f));
      im.Fill(Circle({128, 38}, 4), Shade(hat, 0.4f));
      break;
    case Headwear::Hair:
      im.Fill(cap(62), hat);
      for (int k = 0; k < 5; ++k) Lit(im, Circle({96 + 16.0f * k, 62}, 11), hat);
      break;
    case Headwear::TopHat:
      outlined(RoundRect(98, -4, 158, 50, 6), hat);
      im.Fill(RoundRect(98, 36, 158, 46, 0), shirt);
      outlined(RoundRect(76, 46, 180, 58, 6), extra);
      break;
    case Headwear::Bun:
      outlined(cap(58), hat);
      break;
    case Headwear::Helmet:
      outlined(cap(80), hat);
      im.Fill(RoundRect(92, 70, 164, 96, 12), WithAlpha(extra, 0.65f));
      im.Fill(RoundRect(98, 73, 128, 78, 2), Hex(0xFFFFFF, 0.6f));
      break;
    case Headwear::ChefHat:
      for (V2 c : {V2{100, 28}, V2{156, 28}, V2{128, 16}}) outlined(Circle(c, 24), Hex(0xF4F4F4));
      outlined(RoundRect(90, 28, 166, 58, 6), Hex(0xFFFFFF));
      break;
    case Headwear::Beanie:
      outlined(cap(64), hat);
      outlined(RoundRect(80, 52, 176, 70, 9), Shade(hat, -0.12f));
      outlined(Circle({128, 30}, 13), extra);
      break;
    case Headwear::Crown: {
      Shape crown = Polygon({{90, 56}, {86, 16}, {106, 36}, {118, 8}, {128, 30}, {138, 8}, {150, 36}, {170, 16},
                             {166, 56}});
      outlined(crown, hat);
      for (V2 c : {V2{108, 48}, V2{128, 46}, V2{148, 48}}) im.Fill(Circle(c, 5), Hex(0xE53935));
      break;
    }
    case Headwear::Bow:
      im.Fill(cap(56), hat);
      outlined(Polygon({{150, 40}, {124, 22}, {126, 58}}), extra);
      outlined(Polygon({{150, 40}, {176, 22}, {174, 58}}), extra);
      outlined(Circle({150, 40}, 8), Shade(extra, -0.15f));
      break;
  }
}

// The item's card: bright when owned, slate when locked.
void SkinCard(Image& im, Color top, Color bottom, Color edge) {
  const float w = static_cast<float>(im.width()), h = static_cast<float>(im.height());
  Shape card = RoundRect(2, 2, w - 2, h - 4, 20);
  im.Shadow(card, {0, 3}, 3, kShadow);
  im.Fill(card, edge);
  Shape face = RoundRect(6, 6, w - 6, h - 8, 16);
  im.Fill(face, Linear({0, 6}, top, {0, h - 8}, bottom));
  im.Fill(Intersect(face, RoundRect(10, 10, w - 10, 40, 12)), Hex(0xFFFFFF, 0.25f));
}

// The price bar along the card's foot (rounded below, straight above).
void SkinBar(Image& im, const Palette& p) {
  const float w = static_cast<float>(im.width()), h = static_cast<float>(im.height());
  Shape bar = Intersect(RoundRect(6, -30, w - 6, h - 2, 16), RoundRect(0, 0, w, h, 0));
  im.Fill(bar, Linear({0, 0}, p.light, {0, h}, p.dark));
  im.Fill(Intersect(bar, RoundRect(10, 2, w - 10, 12, 5)), Hex(0xFFFFFF, 0.3f));
}

void SkinFrame(Image& im, Color c, float width, float glow) {
  const float w = static_cast<float>(im.width()), h = static_cast<float>(im.height());
  Shape frame = Outline(RoundRect(3 + width / 2, 3 + width / 2, w - 3 - width / 2, h - 5 - width / 2, 18), width);
  if (glow > 0) im.Fill(frame, WithAlpha(c, 0.5f), glow);
  im.Fill(frame, c);
}

// ---- textures ---------------------------------------------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates and overflow are well
  // defined. The result depends on nothing but the arguments, so each run produces the same
  // texture.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Value noise on a lattice that wraps, so the tile repeats without a seam.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  auto v = [&](int i, int j) {
    // The remainder of a negative number is negative in C++, hence the second step: with period 4,
    // -1 becomes 3 and 4 becomes 0. The low 16 bits are scaled to 0..1.
    return (Hash(((i % period) + period) % period, ((j % period) + period) % period, seed) & 0xffff) / 65535.0f;
  };
  // Eases the blend so its slope is zero at the lattice points; a straight blend would show
  // creases along the cell borders.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
  float b = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
  return a + (b - a) * sy;
}

void FloorNoise(Image& im) {
  // The width serves for both axes, so the image must be square.
  const int n = im.width();
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float v = 0, amp = 0.5f, total = 0;
      for (int oct = 0; oct < 4; ++oct) {
        // Periods are 4, 8, 16 and 32. At 256 pixels the cells are 64 down to 8 pixels wide, so
        // each octave fits the tile a whole number of times and wraps at its edge. A separate seed
        // keeps the octaves from repeating one another.
        int period = 4 << oct;
        float cell = static_cast<float>(n) / period;
        v += amp * PeriodicNoise(x / cell, y / cell, period, 7u + oct);
        total += amp;
        amp *= 0.5f;
      }
      // Dividing by the summed amplitudes, 0.9375, brings the noise back to 0..1, so the grey
      // stays between 0.84 and 1.
      float g = 0.84f + 0.16f * (v / total);
      im.SetPixel(x, y, {g, g, g, 1});
    }
  }
}

void Checker(Image& im) {
  // Eight cells per side, 32 pixels each at 256. An even count is needed for the colours to
  // alternate across the tile's edge.
  const int n = im.width(), cell = n / 8;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float g = ((x / cell + y / cell) % 2) ? 0.80f : 0.96f;
      im.SetPixel(x, y, {g, g, g, 1});
    }
  }
}

// The hub's own icon (the desktop window's): a warm square holding a two-by-two
// grid of game tiles, one of them a ball.
void Hub(Image& im) {
  IconFrame f = AppIcon(im, Hex(0xFFB347), Hex(0xE8641A));
  const uint32_t tiles[4] = {0x4FC3F7, 0xFF6FA8, 0x7ED957, 0xFFE066};
  for (int k = 0; k < 4; ++k) {
    float x = 40 + (k % 2) * 92.0f, y = 38 + (k / 2) * 92.0f;
    f.Fill(RoundRect(x, y + 6, x + 80, y + 86, 20), Hex(0x8A3A0A, 0.35f), 2);
    f.Fill(RoundRect(x, y, x + 80, y + 80, 20), Linear({x, y}, Shade(Hex(tiles[k]), 0.25f), {x, y + 80}, Hex(tiles[k])));
  }
  Ball(f, {80, 78}, 24, Hex(0xFFFFFF));
  FinishIcon(f);
}

}  // namespace

std::vector<Sprite> AllSprites() {
  std::vector<Sprite> out;
  for (const Palette& p : kPalettes) {
    out.push_back({std::string("panel_") + p.name, "ui", 128, 128, 0, {40, 44, 40, 44}, false,
                   [&p](Image& im) { Panel(im, p); }});
    out.push_back({std::string("button_") + p.name, "ui", 160, 112, 0, {48, 56, 48, 48}, false,
                   [&p](Image& im) { Button(im, p); }});
  }
  struct IconDef { const char* key; const char* palette; Shape (*glyph)(); };
  const IconDef icons[] = {
      {"sound_on", "blue", SoundOn},         {"sound_off", "grey", SoundOff},
      {"vibration_on", "purple", VibrationOn}, {"vibration_off", "grey", VibrationOff},
      {"settings", "blue", Gear},            {"home", "orange", Home},
      {"pause", "blue", Pause},              {"replay", "green", Replay},
      {"skip", "orange", Skip},              {"video", "red", Video},
      {"close", "red", Close},               {"signin", "orange", Calendar},
      {"more_games", "purple", MoreGames},   {"download", "green", Download},
      {"undo", "blue", Undo},                {"arrow", "orange", ArrowUp},
      {"lock", "dark", Padlock},             {"owned", "green", Tick},
  };
  for (const IconDef& d : icons) {
    out.push_back({std::string("icon_") + d.key, "ui", 128, 128, 256, {}, false,
                   [d](Image& im) { Badge(im, Pal(d.palette), d.glyph()); }});
  }
  for (const IconDef& d : icons) {
    out.push_back({std::string("glyph_") + d.key, "ui", 128, 128, 256, {}, false,
                   [d](Image& im) { GlyphOnly(im, d.glyph()); }});
  }
  for (int i = 0; i < ferrule::skins::kSkinCount; ++i) {
    out.push_back({"ferrule_ring_" + std::to_string(i), "ui", 160, 160, 256, {}, false,
                   [i](Image& im) { RingPicture(im, i); }});
    out.push_back({"ferrule_post_" + std::to_string(i), "ui", 160, 160, 256, {}, false,
                   [i](Image& im) { PostPicture(im, i); }});
    out.push_back({"ferrule_floor_" + std::to_string(i), "ui", 160, 160, 256, {}, false,
                   [i](Image& im) { FloorPicture(im, i); }});
  }
  out.push_back({"icon_coin", "ui", 128, 128, 256, {}, false, Coin});
  for (int i = 0; i < qombi::rescue::looks::kHeroCount; ++i) {
    out.push_back({"qombi_role_" + std::to_string(i), "ui", 160, 160, 256, {}, false,
                   [i](Image& im) { HeroPortrait(im, i); }});
  }
  out.push_back({"qombi_skin_unlock_bg", "ui", 174, 193, 0, {}, false,
                 [](Image& im) { SkinCard(im, Hex(0xFFFFFF), Hex(0xDDEEFF), Hex(0x8EC2F5)); }});
  out.push_back({"qombi_skin_locked_bg", "ui", 174, 193, 0, {}, false,
                 [](Image& im) { SkinCard(im, Hex(0xA9B4D0), Hex(0x75819F), Hex(0x4E5874)); }});
  out.push_back({"qombi_skin_green_bg", "ui", 174, 46, 0, {}, false, [](Image& im) { SkinBar(im, Pal("green")); }});
  out.push_back({"qombi_skin_red_bg", "ui", 174, 46, 0, {}, false, [](Image& im) { SkinBar(im, Pal("red")); }});
  out.push_back({"qombi_skin_unselected", "ui", 174, 193, 0, {}, false,
                 [](Image& im) { SkinFrame(im, Hex(0xFFFFFF, 0.45f), 3, 3); }});
  out.push_back({"qombi_skin_selected", "ui", 174, 193, 0, {}, false,
                 [](Image& im) { SkinFrame(im, Hex(0xFFC21A), 7, 4); }});
  out.push_back({"progress_cover", "ui", 256, 256, 256, {}, false,
                 [](Image& im) { im.Fill(Circle({128, 128}, 126), kWhite); }});
  out.push_back({"app_icon", "ui", 256, 256, 256, {}, false, Hub});
  out.push_back({"game_letspop", "ui", 256, 256, 256, {}, false, LetsPop});
  out.push_back({"game_popcan", "ui", 256, 256, 256, {}, false, Popcan});
  out.push_back({"game_ferrule", "ui", 256, 256, 256, {}, false, Ferrule});
  out.push_back({"game_housepaint", "ui", 256, 256, 256, {}, false, HousePaint});
  out.push_back({"game_maze", "ui", 256, 256, 256, {}, false, Maze});
  out.push_back({"game_qombi", "ui", 256, 256, 256, {}, false, Qombi});
  out.push_back({"floor_noise", "textures", 256, 256, 0, {}, true, FloorNoise});
  out.push_back({"checker", "textures", 256, 256, 0, {}, true, Checker});
  // A contact shadow for 3D characters and props: a quad under them, no shadow map needed.
  out.push_back({"blob_shadow", "textures", 128, 128, 0, {}, false, [](Image& im) {
                   im.Fill(Circle({64, 64}, 44), Radial({64, 64}, 60, Hex(0x000000, 0.55f), Hex(0x000000, 0.0f)), 16);
                 }});
  return out;
}

}  // namespace art
