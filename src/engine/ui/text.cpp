#include "engine/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "engine/log.h"

namespace engine {

// ---------------- atlas ----------------

GlyphAtlas& GlyphAtlas::Get() {
  // Never destroyed: textures may be drawn up to the last frame of the process.
  static GlyphAtlas* atlas = new GlyphAtlas;
  return *atlas;
}

GlyphAtlas::Page& GlyphAtlas::NewPage() {
  Page p;
  // Glyphs are white with a coverage alpha, and so is the white block:
  // one byte a texel holds them all.
  p.tex = Texture::AlphaOnly(kPageSize, kPageSize, "glyphs" + std::to_string(pages_.size()));
  pages_.push_back(std::move(p));
  return pages_.back();
}

const Texture* GlyphAtlas::whitePage() {
  if (pages_.empty()) {
    Page& p = NewPage();
    uint8_t white[4 * 4];
    std::memset(white, 255, sizeof white);
    p.tex->UpdateRegion(0, 0, 4, 4, white);
    p.x = 5;
    p.rowH = 4;
  }
  return pages_[0].tex.get();
}

Rect GlyphAtlas::whiteUV() const {
  // The middle of the 4x4 white block, so filtering never reaches its edge.
  float t = 1.f / kPageSize;
  return {1.5f * t, 1.5f * t, 1.f * t, 1.f * t};
}

bool GlyphAtlas::Add(int w, int h, const uint8_t* rgba, const Texture*& page, Rect& uv) {
  whitePage();
  if (w <= 0 || h <= 0 || w > kPageSize - 2 || h > kPageSize - 2) return false;
  Page* p = &pages_.back();
  if (p->x + w + 1 > kPageSize) {
    p->x = 0;
    p->y += p->rowH + 1;
    p->rowH = 0;
  }
  if (p->y + h + 1 > kPageSize) p = &NewPage();
  alpha_.resize(size_t(w) * h);
  for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = rgba[i * 4 + 3];
  p->tex->UpdateRegion(p->x, p->y, w, h, alpha_.data());
  float k = 1.f / kPageSize;
  uv = {p->x * k, p->y * k, w * k, h * k};
  page = p->tex.get();
  p->x += w + 1;
  p->rowH = std::max(p->rowH, h);
  return true;
}

// ---------------- fonts ----------------

namespace {

std::string g_overridePath;
Font* g_default = nullptr;
// Every font loaded, kept for the process: texts laid out with a font that is
// no longer the default still point at its glyph pages.
std::vector<std::unique_ptr<Font>>& Loaded() {
  static auto* fonts = new std::vector<std::unique_ptr<Font>>;
  return *fonts;
}
Font* Keep(std::unique_ptr<Font> f) {
  Loaded().push_back(std::move(f));
  return Loaded().back().get();
}
std::string g_searchCache;
bool g_searched = false;
bool g_fallback = true;
int g_generation = 0;

bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("text: SDL_ttf does not start: ") + TTF_GetError());
    return false;
  }
  return true;
}

bool FileExists(const std::string& p) { return std::ifstream(p).good(); }

constexpr uint32_t kProbe = 0x7B2C;  // 第: a font without it cannot show the app's texts

// The face of a collection whose family is wanted, else -1.
int FaceNamed(const std::string& path, const char* family) {
  // Faces are tried from index 0 until one does not open, 16 at most. The size 12 is irrelevant,
  // as only the family name is read.
  for (int i = 0; i < 16; ++i) {
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 12, i);
    if (!f) break;
    const char* fam = TTF_FontFaceFamilyName(f);
    bool hit = fam && std::strcmp(fam, family) == 0;
    TTF_CloseFont(f);
    if (hit) return i;
  }
  return -1;
}

constexpr const char* kFamily = "Noto Sans CJK SC";

// The fonts-noto-cjk package's collection: Japanese, Korean, then Simplified Chinese.
constexpr std::pair<const char*, int> kKnownFaces[] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
};

// Notes where the font was found, for the next start.
void RememberSearch(const std::string& path, int face) {
  if (g_searchCache.empty()) return;
  // Written whole or not at all: a torn file would name a wrong path.
  std::string tmp = g_searchCache + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << path << "\n" << face << "\n";
  }
  if (std::rename(tmp.c_str(), g_searchCache.c_str()) != 0) std::remove(tmp.c_str());
}

}  // namespace

Font::~Font() {
  if (ttf_) TTF_CloseFont(ttf_);
}

std::unique_ptr<Font> Font::Open(const std::string& path, int faceIndex, std::string& err) {
  if (!EnsureTtf()) {
    err = "SDL_ttf does not start";
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 32, faceIndex);
  if (!f) {
    err = std::string("cannot open ") + path + ": " + TTF_GetError();
    return nullptr;
  }
  auto font = std::unique_ptr<Font>(new Font);
  font->path_ = path;
  font->face_ = faceIndex;
  if (const char* fam = TTF_FontFaceFamilyName(f)) font->family_ = fam;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  font->kerns_ = HasKernTable(path, faceIndex);
  font->ttf_ = f;
  font->px_ = 32;
  font->opens_ = 1;
  return font;
}

bool Font::FindDefault(std::string& path, int& faceIndex, std::string* tried) {
  auto note = [&](const std::string& s) {
    if (tried) *tried += (tried->empty() ? "" : ", ") + s;
  };
  if (!EnsureTtf()) return false;
  // fontconfig always answers with something; keep it only if it has Chinese.
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    bool ok = false;
    if (m) {
      FcChar8* file = nullptr;
      FcCharSet* cs = nullptr;
      int index = 0;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, kProbe)) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        path = reinterpret_cast<const char*>(file);
        faceIndex = index;
        ok = true;
      } else if (file) {
        note(std::string("fontconfig offered ") + reinterpret_cast<const char*>(file) + " without Chinese");
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    if (ok) return true;
  } else {
    note("fontconfig unavailable");
  }
  static const char* kPaths[] = {
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
      "/system/fonts/NotoSansCJK-Regular.ttc",  // Android
      "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
  };
  for (const char* p : kPaths) {
    note(p);
    if (!FileExists(p)) continue;
    int face = FaceNamed(p, kFamily);
    path = p;
    faceIndex = face < 0 ? 0 : face;
    return true;
  }
  return false;
}

void Font::SetSearchCacheFile(const std::string& file) { g_searchCache = file; }

// Only records the choice; the file is opened by the next Default call. The new generation makes
// existing layouts stale, and the previous font stays in Loaded for quads that still use its
// pages.
void Font::SetOverridePath(const std::string& path, bool fallback) {
  g_overridePath = path;
  g_fallback = fallback;
  ++g_generation;
  g_searched = false;
}

int Font::generation() { return g_generation; }

Font* Font::Default() {
  if (g_searched) return g_default;
  g_searched = true;
  g_default = nullptr;
  std::string err;
  if (!g_overridePath.empty()) {
    if (auto f = Open(g_overridePath, 0, err)) return g_default = Keep(std::move(f));
    if (!g_fallback) {
      Log::Error("text: font " + g_overridePath + " cannot be used (" + err + "); texts draw as boxes");
      return nullptr;
    }
    Log::Error("text: font " + g_overridePath + " cannot be used (" + err +
               "); looking for the default font");
  }
  // Where an earlier run found it, if that font is still there and usable.
  if (!g_searchCache.empty()) {
    std::ifstream in(g_searchCache);
    std::string path;
    int face = -1;
    if (std::getline(in, path) && (in >> face) && face >= 0 && FileExists(path)) {
      auto f = Open(path, face, err);
      if (f && TTF_GlyphIsProvided32(f->ttf_, kProbe)) return g_default = Keep(std::move(f));
    }
  }
  // Where the distribution puts the font, with the face its collection has
  // for Simplified Chinese: taken when the face says so, which spares a
  // first start fontconfig's whole configuration (a fifth of the work before
  // the first headless frame).
  for (const auto& [known, knownFace] : kKnownFaces) {
    if (!FileExists(known)) continue;
    auto f = Open(known, knownFace, err);
    if (f && f->family_ == kFamily && TTF_GlyphIsProvided32(f->ttf_, kProbe)) {
      RememberSearch(known, knownFace);
      return g_default = Keep(std::move(f));
    }
  }
  std::string path, tried;
  int face = 0;
  if (!FindDefault(path, face, &tried)) {
    Log::Error("text: no font with Chinese glyphs found (tried " + tried +
               "); install fonts-noto-cjk or pass a font path. Texts draw as boxes.");
    return nullptr;
  }
  auto f = Open(path, face, err);
  if (!f) {
    Log::Error("text: " + err + "; texts draw as boxes");
    return nullptr;
  }
  RememberSearch(path, face);
  return g_default = Keep(std::move(f));
}

TTF_Font* Font::At(int px) {
  if (!ttf_ || px <= 0) return nullptr;
  if (px == px_) return ttf_;
  if (TTF_SetFontSize(ttf_, px) != 0) {
    Log::Error("text: cannot set " + path_ + " to size " + std::to_string(px) + ": " + TTF_GetError());
    // The face's size is unknown now; the next request sets it again.
    px_ = 0;
    return nullptr;
  }
  px_ = px;
  return ttf_;
}

Font::Metrics Font::MetricsAt(int px) {
  auto it = metrics_.find(px);
  if (it != metrics_.end()) return it->second;
  TTF_Font* f = At(px);
  if (!f) return {px * 0.88f, px * -0.12f, px * 1.2f};
  Metrics m{static_cast<float>(TTF_FontAscent(f)), static_cast<float>(TTF_FontDescent(f)),
            static_cast<float>(TTF_FontLineSkip(f))};
  return metrics_.emplace(px, m).first->second;
}

bool Font::HasKernTable(const std::string& path, int faceIndex) {
  std::ifstream in(path, std::ios::binary);
  auto u32 = [&](uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
  };
  uint32_t tag = 0, offset = 0, v = 0;
  if (!u32(tag)) return true;
  if (tag == 0x74746366) {  // 'ttcf': a collection, a table directory per face
    uint32_t count = 0;
    if (!u32(v) || !u32(count) || faceIndex < 0 || uint32_t(faceIndex) >= count) return true;
    in.seekg(12 + 4 * std::streamoff(faceIndex));
    if (!u32(offset)) return true;
    in.seekg(offset);
    if (!u32(tag)) return true;
  } else if (faceIndex != 0) {
    return true;
  }
  if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565) return true;  // TrueType, 'OTTO', 'true'
  if (!u32(v)) return true;
  const uint32_t tables = v >> 16;
  for (uint32_t i = 0; i < tables; ++i) {
    in.seekg(offset + 12 + 16 * std::streamoff(i));
    if (!u32(tag)) return true;
    if (tag == 0x6B65726E) return true;  // 'kern'
  }
  return false;
}

float Font::Kerning(uint32_t a, uint32_t b, int px) {
  if (!kerns_) return 0.f;
  TTF_Font* f = At(px);
  return f ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, a, b)) : 0.f;
}

void Font::Warm(std::string_view s, int px) {
  std::vector<uint32_t> cps;
  ui::DecodeUtf8(s, cps);
  MetricsAt(px);
  for (uint32_t c : cps)
    if (c != '\n' && c != '\r') GetGlyph(c, px);
}

// Returns the cached glyph or builds it. Missing characters are cached as well, so the font is
// asked once per character and size. The reference stays valid while other glyphs are added, since
// an unordered_map does not move its elements.
const Font::Glyph& Font::GetGlyph(uint32_t cp, int px) {
  // Pixel size in the high 32 bits, code point in the low 32, so the same character at two sizes
  // gets two entries.
  uint64_t key = (uint64_t(uint32_t(px)) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = At(px);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (f && TTF_GlyphIsProvided32(f, cp) && TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
    g.present = true;
    g.advance = static_cast<float>(adv);
    // The space and the ideographic space have an advance but no ink. They stay present with a
    // null page, so Layout moves the pen and emits no quad.
    SDL_Surface* s = (cp == ' ' || cp == 0x3000)
                         ? nullptr
                         : TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rgba) {
      // Crop to the inked pixels; the surface is a line tall with the
      // baseline at the ascent and starts at the pen (or at minx when the
      // glyph reaches left of it).
      SDL_LockSurface(rgba);
      const uint8_t* px8 = static_cast<const uint8_t*>(rgba->pixels);
      // Starts as an inverted box. If no pixel has alpha, x1 stays -1, the test below fails and
      // the glyph keeps a null page.
      int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
      for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
          if (px8[y * rgba->pitch + x * 4 + 3]) {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      if (x1 >= x0) {
        int w = x1 - x0 + 1, h = y1 - y0 + 1;
        // A member buffer, reused so that rasterising does not allocate for each glyph once it is
        // large enough.
        scratch_.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
          std::memcpy(&scratch_[size_t(y) * w * 4], px8 + (y0 + y) * rgba->pitch + x0 * 4, size_t(w) * 4);
        if (GlyphAtlas::Get().Add(w, h, scratch_.data(), g.page, g.uv)) {
          float ascent = static_cast<float>(TTF_FontAscent(f));
          // With minx = -2 the surface starts two pixels left of the pen, so ink in column 0 gives
          // x = -2. With minx = 3 it starts at the pen, and ink in column 3 gives x = 3.
          g.x = std::min(0, minx) + x0;
          g.w = static_cast<float>(w);
          g.h = static_cast<float>(h);
          // With ascent 30 and the first inked row at 8, a bitmap 22 high gives y = 0 and sits on
          // the baseline; one 27 high gives -5 and hangs below it.
          g.y = ascent - y0 - h;  // bottom of the bitmap above the baseline
        }
      }
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
    }
    if (s) SDL_FreeSurface(s);
  } else {
    g.present = false;
    // An assumed width, so that the box drawn for a missing character still takes up room in the
    // line.
    g.advance = px * 0.6f;
  }
  return glyphs_.emplace(key, g).first->second;
}

// ---------------- layout ----------------

namespace ui {

// Replaces the contents of out but keeps its capacity, which lets Layout reuse one buffer.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. 0 marks a byte that cannot start a sequence, such
    // as a stray continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E7 AC AC starts as 7, becomes 0x1EC and ends as
      // 0x7B2C.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Steps over the lead byte only, so decoding resumes at the very next byte and a valid
      // character after a broken sequence is not lost.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

}  // namespace ui

namespace {

// Chinese, Japanese and full-width text breaks between any two characters.
bool IsCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing punctuation never starts a line.
bool NoLineStart(uint32_t c) {
  return c == 0xFF0C || c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0x3001 || c == 0xFF1A ||
         c == 0xFF1B || c == 0xFF09 || c == 0x300D || c == 0x300F || c == ',' || c == '.' || c == '!' ||
         c == '?';
}

}  // namespace

void Text::Layout(Vec2 size, float scale) {
  if (scale <= 0) scale = 1;
  Key k;
  k.fontSize = fontSize;
  k.fontGeneration = Font::generation();
  k.px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  k.w = size.x;
  k.h = size.y;
  k.lineSpacing = lineSpacing;
  k.alignment = alignment;
  k.hw = horizontalOverflow;
  k.vw = verticalOverflow;
  if (k == key_ && laidOut_ == text) return;
  key_ = k;
  laidOut_ = text;
  quads_.clear();
  lines_.clear();

  Font* font = Font::Default();
  const int px = k.px;
  const float inv = 1.f / scale;
  ui::DecodeUtf8(text, cps_);
  Font::Metrics m = font ? font->MetricsAt(px) : Font::Metrics{px * 0.88f, px * -0.12f, px * 1.2f};
  auto advanceOf = [&](uint32_t c) -> float {
    if (!font) return px * 0.6f;
    return font->GetGlyph(c, px).advance;
  };

  // Lines, in pixels.
  const bool wrap = horizontalOverflow == HorizontalWrap::Wrap;
  const float maxW = wrap ? size.x * scale : 1e30f;
  int start = 0;
  float width = 0;
  int breakAt = -1;  // a line may end before this index
  float widthAtBreak = 0;
  auto endLine = [&](int end, float w) { lines_.push_back({start, end, w}); };
  for (int i = 0; i < static_cast<int>(cps_.size()); ++i) {
    uint32_t c = cps_[i];
    if (c == '\n') {
      endLine(i, width);
      start = i + 1;
      width = 0;
      breakAt = -1;
      continue;
    }
    if (c == '\r') continue;
    float kern = (font && i > start) ? font->Kerning(cps_[i - 1], c, px) : 0.f;
    float adv = advanceOf(c);
    if (i > start && (c == ' ' || ((IsCjk(c) || IsCjk(cps_[i - 1])) && !NoLineStart(c)))) {
      breakAt = i;
      widthAtBreak = width;
    }
    if (wrap && i > start && width + kern + adv > maxW && c != ' ') {
      int cut = breakAt > start ? breakAt : i;
      float w = breakAt > start ? widthAtBreak : width;
      endLine(cut, w);
      start = cut;
      while (start < static_cast<int>(cps_.size()) && cps_[start] == ' ') ++start;
      // Measure what moved to the new line.
      width = 0;
      for (int j = start; j < i; ++j)
        width += advanceOf(cps_[j]) + (font && j > start ? font->Kerning(cps_[j - 1], cps_[j], px) : 0.f);
      breakAt = -1;
      kern = (font && i > start) ? font->Kerning(cps_[i - 1], c, px) : 0.f;
    }
    width += kern + adv;
  }
  endLine(static_cast<int>(cps_.size()), width);
  // Trailing spaces take no room when aligning.
  for (Line& l : lines_) {
    int e = l.end;
    while (e > l.first && cps_[e - 1] == ' ') l.width -= advanceOf(cps_[--e]);
  }

  float lineH = m.lineSkip * lineSpacing;
  float fontH = m.ascent - m.descent;
  int shown = static_cast<int>(lines_.size());
  if (verticalOverflow == VerticalWrap::Truncate) {
    float avail = size.y * scale;
    shown = 0;
    while (shown < static_cast<int>(lines_.size()) && shown * lineH + fontH <= avail + 0.5f) ++shown;
    // A box lower than one line still shows that line, overflowing: a
    // title that draws nothing at all is worse than one that spills over.
    if (shown == 0 && !lines_.empty()) shown = 1;
  }
  lineHeight_ = fontH * inv;
  lineCount_ = shown;
  float blockH = shown > 0 ? (shown - 1) * lineH + fontH : 0;
  float maxLine = 0;
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) maxLine = std::max(maxLine, lines_[i].width);
  extent_ = {maxLine * inv, (lines_.empty() ? 0 : (lines_.size() - 1) * lineH + fontH) * inv};

  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float W = size.x * scale, H = size.y * scale;
  float top = row == 0 ? H : row == 1 ? (H + blockH) * 0.5f : blockH;
  for (int li = 0; li < shown; ++li) {
    const Line& l = lines_[li];
    float x = col == 0 ? 0 : col == 1 ? (W - l.width) * 0.5f : W - l.width;
    float baseline = top - m.ascent - li * lineH;
    for (int i = l.first; i < l.end; ++i) {
      uint32_t c = cps_[i];
      if (c == '\r') continue;
      if (font && i > l.first) x += font->Kerning(cps_[i - 1], c, px);
      if (!font) {
        if (c != ' ')
          quads_.push_back(
              {{(x + px * 0.05f) * inv, (baseline)*inv, px * 0.5f * inv, px * 0.7f * inv}, {}, nullptr});
        x += px * 0.6f;
        continue;
      }
      const Font::Glyph& g = font->GetGlyph(c, px);
      if (!g.present) {
        quads_.push_back(
            {{(x + g.advance * 0.1f) * inv, baseline * inv, g.advance * 0.8f * inv, m.ascent * 0.8f * inv},
             {},
             nullptr});
      } else if (g.page) {
        quads_.push_back({{(x + g.x) * inv, (baseline + g.y) * inv, g.w * inv, g.h * inv}, g.uv, g.page});
      }
      x += g.advance;
    }
  }
}

std::string Text::FitProblem(Vec2 rectSize) {
  Layout(rectSize, 1);
  if (lineHeight_ > rectSize.y + 0.5f)
    return "font size " + std::to_string(fontSize) + " needs " + std::to_string(std::lround(lineHeight_)) +
           " px a line, the box is " + std::to_string(std::lround(rectSize.y)) + " px high";
  if (verticalOverflow == VerticalWrap::Truncate && lineCount_ < static_cast<int>(lines_.size()))
    return "shows " + std::to_string(lineCount_) + " of its " + std::to_string(lines_.size()) +
           " lines in a box " + std::to_string(std::lround(rectSize.y)) + " px high";
  return {};
}

Vec2 Text::PreferredSize() {
  float scale = 1;
  if (auto l = ui::LayoutOf(gameObject())) scale = l->canvas->rasterScale();
  Vec2 size{1e6f, 1e6f};
  if (horizontalOverflow == HorizontalWrap::Wrap)
    if (auto l = ui::LayoutOf(gameObject())) size.x = l->rect.w;
  VerticalWrap vw = verticalOverflow;
  verticalOverflow = VerticalWrap::Overflow;
  Layout(size, scale);
  Vec2 e = extent_;
  verticalOverflow = vw;
  return e;
}

void Text::Draw(UiDrawContext& ctx, const ui::Node& n) {
  Rect r = n.layout.rect;
  Layout({r.w, r.h}, n.layout.canvas ? n.layout.canvas->rasterScale() : 1.f);
  Color col = DrawColor(n);
  if (col.a <= 0 || quads_.empty()) return;
  // One mesh for the whole text: a single call into the batch.
  ctx.verts.clear();
  ctx.idx.clear();
  const Texture* page = nullptr;
  auto flush = [&] {
    if (!ctx.idx.empty())
      ctx.batch->Mesh(ctx.verts.data(), ctx.verts.size(), ctx.idx.data(), ctx.idx.size(), page);
    ctx.verts.clear();
    ctx.idx.clear();
  };
  auto quad = [&](const Rect& q, const Rect& uv) {
    uint32_t b = static_cast<uint32_t>(ctx.verts.size());
    const Affine2& m = n.layout.toScreen;
    ctx.verts.push_back({m.Apply({r.x + q.x, r.y + q.y}), {uv.x, uv.y + uv.h}, col});
    ctx.verts.push_back({m.Apply({r.x + q.x + q.w, r.y + q.y}), {uv.x + uv.w, uv.y + uv.h}, col});
    ctx.verts.push_back({m.Apply({r.x + q.x + q.w, r.y + q.y + q.h}), {uv.x + uv.w, uv.y}, col});
    ctx.verts.push_back({m.Apply({r.x + q.x, r.y + q.y + q.h}), {uv.x, uv.y}, col});
    for (uint32_t k : {b, b + 1, b + 2, b, b + 2, b + 3}) ctx.idx.push_back(k);
  };
  float t = std::max(1.f / (n.layout.canvas ? n.layout.canvas->scale() : 1.f), fontSize * 0.06f);
  for (const Quad& q : quads_) {
    const Texture* want = q.page ? q.page : ctx.white;
    if (want != page) {
      flush();
      page = want;
    }
    if (q.page) {
      quad(q.r, q.uv);
    } else {
      // A box outline: the character the font (or the missing font) cannot show.
      const Rect& b = q.r;
      quad({b.x, b.y, b.w, t}, ctx.whiteUV);
      quad({b.x, b.y + b.h - t, b.w, t}, ctx.whiteUV);
      quad({b.x, b.y, t, b.h}, ctx.whiteUV);
      quad({b.x + b.w - t, b.y, t, b.h}, ctx.whiteUV);
    }
  }
  flush();
  ++ctx.graphicsDrawn;
}

Vec2 ui::MeasureText(std::string_view s, int fontSize, float canvasScale) {
  // One probe per thread keeps its buffers between calls, and measuring the same string again with
  // the same settings returns at the key check in Layout.
  thread_local Text probe;
  probe.text.assign(s);
  probe.fontSize = fontSize;
  probe.horizontalOverflow = HorizontalWrap::Overflow;
  probe.verticalOverflow = VerticalWrap::Overflow;
  probe.alignment = TextAnchor::UpperLeft;
  probe.Layout({1e6f, 1e6f}, canvasScale);
  return probe.extent();
}

// ---------------- reflection ----------------

ENGINE_NAMED_ENUM_CODEC(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
ENGINE_NAMED_ENUM_CODEC(HorizontalWrap, "Wrap", "Overflow")
ENGINE_NAMED_ENUM_CODEC(VerticalWrap, "Truncate", "Overflow")

ENGINE_REGISTER_DERIVED(Text, "Text", Graphic) {
  // These strings are the property names used in templates, so renaming one breaks the templates
  // that set it.
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("lineSpacing", &Text::lineSpacing);
}

}  // namespace engine
