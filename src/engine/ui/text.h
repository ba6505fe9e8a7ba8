#pragma once
// Texts on the canvas: SDL2_ttf over Noto Sans CJK SC (the app's texts are
// Chinese), glyphs rasterised once per pixel size into a shared atlas. A font
// file is opened once: one face whose size is switched as texts ask for
// another (opening the CJK collection costs milliseconds and megabytes).
//
// The font is, in order: the override path (the app's --font), the font
// fontconfig offers for "Noto Sans CJK SC" if it really has Chinese glyphs,
// then the usual install paths. With none of them a single error line says
// so and every text draws its characters as boxes; nothing else changes.
//
// Glyphs are rasterised at the size they show on screen (font size times
// the canvas scale, rounded), not scaled from a master size, so they stay
// crisp on a 1080-wide phone. A text lays itself out again only when its
// string, size, rectangle or settings change; drawing the same text every
// frame allocates nothing.
//
//   { "type": "Text", "text": "第1关", "fontSize": 40, "color": "#333333",
//     "alignment": "MiddleCenter", "horizontalOverflow": "Wrap", "verticalOverflow": "Overflow" }
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The atlas every text draws from; also holds the white texel plain shapes
// use, so texts and shapes of a screen share one texture.
class GlyphAtlas {
 public:
  static GlyphAtlas& Get();
  // Reserves a w x h region and copies rgba (w*h*4 bytes) into it. False when
  // the glyph cannot fit even a fresh page. The pages keep the alpha only
  // (alpha-only textures, sampled as white): what is drawn from them is
  // white glyphs and the white block, tinted by the vertex colour.
  bool Add(int w, int h, const uint8_t* rgba, const Texture*& page, Rect& uv);
  const Texture* whitePage();
  Rect whiteUV() const;
  int pageCount() const { return static_cast<int>(pages_.size()); }
  static constexpr int kPageSize = 1024;

 private:
  struct Page {
    std::shared_ptr<Texture> tex;
    int x = 0, y = 0, rowH = 0;
  };
  Page& NewPage();
  std::vector<Page> pages_;
  std::vector<uint8_t> alpha_;
};

class Font {
 public:
  struct Glyph {
    bool present = false;  // false: the font has no such glyph (drawn as a box)
    float advance = 0;     // pixels
    // The bitmap relative to the pen on the baseline, pixels, y up.
    float x = 0, y = 0, w = 0, h = 0;
    const Texture* page = nullptr;
    Rect uv;
  };
  struct Metrics {
    float ascent = 0, descent = 0, lineSkip = 0;  // descent is negative
  };

  ~Font();
  // Opens a font file (face index for collections). Null with err on failure.
  static std::unique_ptr<Font> Open(const std::string& path, int faceIndex, std::string& err);

  // The app's font, found once (see the top of this file); null when there is
  // none, after one error line.
  static Font* Default();
  // Used by Default() from now on; an empty path restores the search. When
  // the file cannot be used the search runs instead, unless fallback is off
  // (then texts draw as boxes: what a phone without the font would show).
  static void SetOverridePath(const std::string& path, bool fallback = true);
  // Where the search finds a Chinese font; false when nowhere.
  static bool FindDefault(std::string& path, int& faceIndex, std::string* tried = nullptr);
  // Whether face faceIndex of the font file at path has a 'kern' table (the
  // only kerning FreeType's pair query reads); true when the file cannot be
  // read as an sfnt font or collection, so nothing is assumed away.
  static bool HasKernTable(const std::string& path, int faceIndex);
  // A file that remembers where the search found the font, so later runs
  // skip fontconfig (milliseconds at every start): read by Default() and
  // written after a search. A remembered font that is gone or no longer has
  // Chinese glyphs is searched for again. Empty: no such file.
  static void SetSearchCacheFile(const std::string& file);
  // Bumped when the default font changes, so texts lay out again.
  static int generation();

  const std::string& path() const { return path_; }
  const std::string& family() const { return family_; }
  const Glyph& GetGlyph(uint32_t cp, int px);
  Metrics MetricsAt(int px);
  float Kerning(uint32_t a, uint32_t b, int px);
  // Rasterises the glyphs of s at px ahead of the frame that shows them.
  void Warm(std::string_view s, int px);
  // How many times the file was opened (one, unless a size switch failed).
  int opens() const { return opens_; }

 private:
  // The face set to px; null when the font cannot be used at that size.
  TTF_Font* At(int px);
  std::string path_, family_;
  int face_ = 0;
  TTF_Font* ttf_ = nullptr;
  int px_ = 0;  // the size ttf_ is set to
  int opens_ = 0;
  // False when the face has no kerning table, so every pair's kerning is
  // zero: asking SDL_ttf would only reload both glyphs' metrics.
  bool kerns_ = true;
  std::unordered_map<int, Metrics> metrics_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> scratch_;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrap { Wrap, Overflow };
enum class VerticalWrap { Truncate, Overflow };

class Text : public Graphic {
  ENGINE_TYPE(Text)
 public:
  Text() { color = {0.2f, 0.2f, 0.2f, 1}; }
  std::string text;
  int fontSize = 32;  // design pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  VerticalWrap verticalOverflow = VerticalWrap::Truncate;
  float lineSpacing = 1;

  void SetText(std::string_view s) { text = s; }

  // The size the text needs unwrapped (or wrapped to the rect's width with
  // wrapping on), design pixels.
  Vec2 PreferredSize();
  // Lines shown in the last layout, and the size of all its lines
  // (design pixels).
  int lineCount() const { return lineCount_; }
  Vec2 extent() const { return extent_; }
  // What keeps the text from being read whole in a rectangle of that size
  // (design pixels), or empty: a font taller than the box, or (unless the
  // text may overflow vertically) wrapped lines cut off at its bottom.
  std::string FitProblem(Vec2 rectSize);

  void Draw(UiDrawContext& ctx, const ui::Node& n) override;

  // The quads of the last layout, design pixels relative to the rect's
  // bottom-left; box quads (missing glyphs) have no page.
  struct Quad {
    Rect r;
    Rect uv;
    const Texture* page;
  };
  const std::vector<Quad>& quads() const { return quads_; }
  // Lays out for a rectangle and canvas scale (what Draw does first).
  void Layout(Vec2 rectSize, float canvasScale);

 private:
  struct Key {
    int fontSize = -1, px = -1, fontGeneration = -1;
    float w = -1, h = -1, lineSpacing = -1;
    TextAnchor alignment{};
    HorizontalWrap hw{};
    VerticalWrap vw{};
    bool operator==(const Key&) const = default;
  };
  Key key_;
  std::string laidOut_;
  std::vector<Quad> quads_;
  std::vector<uint32_t> cps_;
  struct Line {
    int first, end;  // codepoint range
    float width;
  };
  std::vector<Line> lines_;
  int lineCount_ = 0;
  float lineHeight_ = 0;  // one line, design pixels
  Vec2 extent_{0, 0};
};

namespace ui {
// The width and height a string takes on one line, in design pixels, at a
// canvas scale (1: design pixels are window pixels).
Vec2 MeasureText(std::string_view s, int fontSize, float canvasScale = 1);
// Decodes UTF-8; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out);
}  // namespace ui

template <>
struct Codec<TextAnchor> {
  static const char* Name() { return "TextAnchor"; }
  static Json Write(const TextAnchor& v);
  static bool Read(TextAnchor& v, const Json& j, BindContext& ctx);
};
template <>
struct Codec<HorizontalWrap> {
  static const char* Name() { return "HorizontalWrap"; }
  static Json Write(const HorizontalWrap& v);
  static bool Read(HorizontalWrap& v, const Json& j, BindContext& ctx);
};
template <>
struct Codec<VerticalWrap> {
  static const char* Name() { return "VerticalWrap"; }
  static Json Write(const VerticalWrap& v);
  static bool Read(VerticalWrap& v, const Json& j, BindContext& ctx);
};

}  // namespace engine
