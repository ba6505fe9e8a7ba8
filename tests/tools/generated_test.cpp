// The generated sounds and sprites: present after the build, well-formed, audible or
// visible, loop-clean, and reproduced byte for byte by a second run of the tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

// Checks the generated assets against two tables of expectations, kSounds and Sprites(). The tests
// walk a table, look up each row in the JSON manifest or decode its file under kRes, and measure
// the samples or pixels. ParseWav and SeamRoughness do the measuring for sound, and have tests of
// their own so that a pass means something. The last tests run the tools again into a scratch
// directory and compare bytes with kRes, which must already be built and is only read here.
const fs::path kRes = PASTIME_RES_DIR;

// A file that cannot be opened gives an empty vector, not an error. Two missing files would
// therefore compare equal, so callers check existence or parse the result.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Missing or malformed input yields a discarded value instead of an exception, and is_object() is
// false for it.
nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// ---- WAV -------------------------------------------------------------------------------------

struct Wav {
  std::string error;  // empty when the file is a valid 16-bit PCM mono WAV
  // In Hz; stays 0 until a fmt chunk has been accepted.
  int rate = 0;
  std::vector<int16_t> samples;
};

// Little-endian: 44 AC 00 00 (hex) reads as 0xAC44 = 44100. The caller must make sure four bytes
// exist at this offset. The top byte is widened to unsigned first, because shifting it as an int
// could reach the sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Walks the chunks in file order and returns at the first broken rule with error set, or at the
// first data chunk with the samples filled in. Anything after that data chunk is not examined.
Wav ParseWav(const std::vector<uint8_t>& b) {
  Wav w;
  // The length test comes first so that the tag comparisons never read past a short buffer.
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = "not a RIFF/WAVE file";
    return w;
  }
  // The RIFF size counts everything after the first eight bytes, so a truncated file is caught
  // here before its chunks are looked at.
  if (U32(b, 4) != b.size() - 8) {
    w.error = "RIFF size does not match the file";
    return w;
  }
  bool have_fmt = false;
  // Each pass needs a whole eight-byte chunk header, id plus length. Chunks with other ids are
  // skipped, and fewer than eight leftover bytes end the walk.
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    uint32_t len = U32(b, at + 4);
    if (at + 8 + len > b.size()) {
      w.error = "chunk '" + id + "' runs past the end";
      return w;
    }
    if (id == "fmt ") {
      // From the chunk start: format tag at 8, channels at 10, sample rate at 12, byte rate at 16,
      // bytes per frame at 20, bits at 22. Mono 16-bit means two bytes per frame, so 44100 Hz
      // needs a byte rate of 88200. Testing len first keeps the other reads inside the chunk.
      if (len < 16 || U16(b, at + 8) != 1 || U16(b, at + 10) != 1 || U16(b, at + 22) != 16 ||
          U16(b, at + 20) != 2 || U32(b, at + 16) != U32(b, at + 12) * 2) {
        w.error = "fmt is not consistent 16-bit PCM mono";
        return w;
      }
      w.rate = static_cast<int>(U32(b, at + 12));
      have_fmt = true;
    } else if (id == "data") {
      // Without an accepted fmt there is no ground for reading the data as 16-bit mono.
      if (!have_fmt) {
        w.error = "data before fmt";
        return w;
      }
      // A trailing odd byte is dropped: a length of 5 gives samples at 0 and 2 only.
      for (uint32_t i = 0; i + 1 < len; i += 2) w.samples.push_back(static_cast<int16_t>(U16(b, at + 8 + i)));
      return w;
    }
    // RIFF pads chunks to an even length without counting the pad byte, so a length of 5 advances
    // by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  w.error = "no data chunk";
  return w;
}

// How far the join of a loop strays from the signal's own smoothness: the second difference
// across the seam against the clip's typical (RMS) second difference. A loop cut mid-waveform
// jumps there; one that continues through the seam looks like any other sample.
double SeamRoughness(const std::vector<double>& s) {
  const size_t n = s.size();
  // Indices wrap, so d2(0) sees the last sample and d2(n - 1) sees the first, just as looped
  // playback would. Adding n before subtracting 1 keeps the unsigned index from wrapping below
  // zero.
  auto d2 = [&](size_t i) { return s[(i + 1) % n] - 2.0 * s[i] + s[(i + n - 1) % n]; };
  double sum = 0;
  // The two seam positions are left out of the average, so a bad join cannot raise the level it is
  // measured against. That leaves n - 2 terms, so the clip needs at least three samples.
  for (size_t i = 1; i + 1 < n; ++i) sum += d2(i) * d2(i);
  double rms = std::sqrt(sum / static_cast<double>(n - 2));
  double seam = std::max(std::fabs(d2(0)), std::fabs(d2(n - 1)));
  // Silence or a straight ramp has no curvature to compare with; it returns 0 instead of dividing
  // by zero.
  return rms > 0 ? seam / rms : 0.0;
}

std::vector<double> ToDouble(const std::vector<int16_t>& v) { return std::vector<double>(v.begin(), v.end()); }

TEST(SeamRoughness, TellsACutLoopFromAContinuousOne) {
  struct Case { const char* name; double cycles; bool clean; };
  // At 49.5 cycles the wave ends near zero but its slope flips, giving a roughness of about 40. At
  // 50.25 it drops from near the peak to zero, giving nearly 300. Whole cycles stay below 1, so
  // the limit of 4 has room on both sides.
  const Case cases[] = {{"whole cycles", 50.0, true}, {"half a cycle short", 49.5, false},
                        {"a quarter over", 50.25, false}};
  for (const Case& c : cases) {
    std::vector<double> s(4410);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 8000.0 * std::sin(2.0 * M_PI * c.cycles * i / s.size());
    EXPECT_EQ(SeamRoughness(s) < 4.0, c.clean) << c.name << ": " << SeamRoughness(s);
  }
}

// The key is both the manifest key and the file stem. The length limits are inclusive seconds, and
// loop selects the seam check over the rest-at-both-ends check.
struct SoundCase {
  const char* key;
  double min_s, max_s;
  bool loop;
};

const SoundCase kSounds[] = {
    {"click", 0.02, 0.2, false},         {"coin", 0.2, 1.0, false},           {"toast", 0.2, 1.0, false},
    {"pop", 0.05, 0.4, false},           {"slide", 0.1, 0.6, false},          {"bump", 0.1, 0.5, false},
    {"win", 1.0, 3.0, false},            {"fail", 0.6, 2.5, false},           {"turn", 0.5, 1.2, false},
    {"qombi_btn", 0.02, 0.2, false},     {"qombi_slice", 0.1, 0.5, false},    {"qombi_win", 1.0, 3.0, false},
    {"qombi_fail", 0.6, 2.5, false},     {"qombi_died", 0.2, 1.0, false},     {"qombi_cannon", 0.3, 1.2, false},
    {"qombi_gun", 0.08, 0.5, false},     {"qombi_spring", 0.2, 1.0, false},   {"qombi_bomb", 0.5, 2.0, false},
    {"qombi_bear", 0.3, 1.5, false},
    {"maze_drop", 0.05, 0.3, false},     {"maze_noplate", 0.1, 0.5, false},   {"maze_combo1", 0.1, 0.5, false},
    {"maze_combo2", 0.1, 0.5, false},    {"maze_combo3", 0.1, 0.5, false},    {"maze_combo4", 0.1, 0.5, false},
    {"maze_combo5", 0.1, 0.5, false},
    {"music_launcher", 4, 16, true},
    {"music_letspop", 4, 16, true},      {"music_popcan", 4, 16, true},       {"music_ferrule", 4, 16, true},
    {"music_housepaint", 4, 16, true},   {"music_maze", 4, 16, true},         {"music_qombi", 4, 16, true},
};

TEST(GeneratedSounds, ManifestListsEveryClip) {
  nlohmann::json m = ReadJson(kRes / "sounds/sounds.json");
  ASSERT_TRUE(m.is_object()) << "sounds.json missing or not JSON";
  // Equal sizes, together with finding every key below, mean the manifest has no extra entries
  // either.
  EXPECT_EQ(m.size(), std::size(kSounds));
  for (const SoundCase& c : kSounds) {
    // Must be fatal: operator[] on a mutable json object would insert a null for a missing key.
    ASSERT_TRUE(m.contains(c.key)) << c.key;
    EXPECT_EQ(m[c.key]["file"], std::string("sounds/") + c.key + ".wav");
    EXPECT_EQ(m[c.key]["loop"], c.loop) << c.key;
  }
}

// Every clip key the rescue game's sound manager names is one the build makes
// (a typo would only show as a logged miss the first time the sound plays).
TEST(GeneratedSounds, TheRescueSceneNamesOnlyClipsTheBuildMakes) {
  nlohmann::json m = ReadJson(kRes / "sounds/sounds.json");
  nlohmann::json scene = ReadJson(kRes / "scenes/QOMBIGame.json");
  ASSERT_TRUE(m.is_object() && scene.is_object());
  int named = 0;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "qombi::QOMBISoundMgr") {
        for (auto& [field, v] : j.items()) {
          if (field.rfind("m_Ac", 0) != 0 && field != "m_Music") continue;
          ++named;
          EXPECT_TRUE(v.is_string() && m.contains(v.get<std::string>())) << field << " = " << v;
          if (field != "m_Music") {
            EXPECT_EQ(v.get<std::string>().rfind("qombi_", 0), 0u) << field;
          }
        }
      }
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  walk(scene);
  EXPECT_EQ(named, 11);  // ten effects and the music
}

TEST(GeneratedSounds, ClipsAreValidAudibleAndUnclipped) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.key);
    const fs::path path = kRes / "sounds" / (std::string(c.key) + ".wav");
    ASSERT_TRUE(fs::exists(path));
    Wav w = ParseWav(ReadBytes(path));
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.rate, 44100);
    const double seconds = static_cast<double>(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, c.min_s);
    EXPECT_LE(seconds, c.max_s);
    int peak = 0;
    // Widened to int so that -32768 counts as 32768 and fails the full-scale check.
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "reaches full scale";
    EXPECT_GT(peak, 32767 / 4) << "too quiet";
    if (c.loop) {
      EXPECT_LT(SeamRoughness(ToDouble(w.samples)), 4.0) << "the loop jumps at its seam";
    } else {
      // One-shots start and end at rest, so they never click on or off.
      EXPECT_LT(std::abs(w.samples.front()), 330);
      EXPECT_LT(std::abs(w.samples.back()), 330);
    }
  }
}

TEST(WavParser, RejectsBrokenHeaders) {
  std::vector<uint8_t> good = ReadBytes(kRes / "sounds/click.wav");
  // The untouched file has to parse, or the rejections below would prove nothing.
  ASSERT_EQ(ParseWav(good).error, "");
  struct Case { const char* name; size_t at; uint8_t value; };
  const Case cases[] = {{"riff tag", 0, 'X'}, {"format tag", 22, 3}, {"channels", 22, 2}, {"bits", 34, 8}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.at] = c.value;
    EXPECT_NE(ParseWav(bad).error, "") << c.name;
  }
  // The header still states the full size, so the half file fails the RIFF size check.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  EXPECT_NE(ParseWav(cut).error, "") << "truncated";
}

// ---- sprites ---------------------------------------------------------------------------------

struct SpriteCase {
  std::string key;
  std::string dir;
  int w, h;
  int min_colours;  // distinct colours among opaque pixels (white-only glyphs have one)
  // nine_slice expects a border in the manifest and tiled expects wrap to be "repeat"; they also
  // select the stretch and seam tests.
  bool nine_slice, tiled;
};

std::vector<SpriteCase> Sprites() {
  std::vector<SpriteCase> v;
  for (const char* p : {"blue", "green", "orange", "red", "purple", "grey", "white", "dark"}) {
    v.push_back({std::string("panel_") + p, "ui", 128, 128, 4, true, false});
    v.push_back({std::string("button_") + p, "ui", 160, 112, 4, true, false});
  }
  for (const char* k : {"sound_on", "sound_off", "vibration_on", "vibration_off", "settings", "home", "pause",
                        "replay", "skip", "video", "close", "signin", "more_games", "download", "undo", "arrow",
                        "lock", "owned"}) {
    v.push_back({std::string("icon_") + k, "ui", 128, 128, 4, false, false});
    v.push_back({std::string("glyph_") + k, "ui", 128, 128, 1, false, false});
  }
  // The Ferrule shop's pictures of each skin: rings, posts and floors.
  for (int i = 0; i < 6; ++i)
    for (const char* kind : {"ring", "post", "floor"})
      v.push_back({"ferrule_" + std::string(kind) + "_" + std::to_string(i), "ui", 160, 160, 6, false, false});
  v.push_back({"icon_coin", "ui", 128, 128, 6, false, false});
  // The QOMBI shop: the nine hero portraits, the item's cards, price bars and frames.
  for (int i = 0; i < 9; ++i) v.push_back({"qombi_role_" + std::to_string(i), "ui", 160, 160, 12, false, false});
  v.push_back({"qombi_skin_unlock_bg", "ui", 174, 193, 6, false, false});
  v.push_back({"qombi_skin_locked_bg", "ui", 174, 193, 6, false, false});
  v.push_back({"qombi_skin_green_bg", "ui", 174, 46, 6, false, false});
  v.push_back({"qombi_skin_red_bg", "ui", 174, 46, 6, false, false});
  v.push_back({"qombi_skin_unselected", "ui", 174, 193, 0, false, false});  // a faint line, translucent
  v.push_back({"qombi_skin_selected", "ui", 174, 193, 1, false, false});
  v.push_back({"progress_cover", "ui", 256, 256, 1, false, false});
  for (const char* g : {"letspop", "popcan", "ferrule", "housepaint", "maze", "qombi"}) {
    v.push_back({std::string("game_") + g, "ui", 256, 256, 12, false, false});
  }
  v.push_back({"app_icon", "ui", 256, 256, 12, false, false});  // the desktop window's icon
  v.push_back({"floor_noise", "textures", 256, 256, 2, false, true});  // deliberately faint
  v.push_back({"checker", "textures", 256, 256, 2, false, true});
  v.push_back({"blob_shadow", "textures", 128, 128, 0, false, false});  // translucent all over
  return v;
}

// Four bytes per pixel, top row first. At() does no bounds check.
struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

bool LoadPng(const fs::path& p, Png& out) {
  int n = 0;
  // Asking for four channels gives RGBA whatever the file stores, so At() can rely on a fixed
  // stride.
  stbi_uc* data = stbi_load(p.string().c_str(), &out.w, &out.h, &n, 4);
  if (!data) return false;
  out.rgba.assign(data, data + static_cast<size_t>(out.w) * out.h * 4);
  stbi_image_free(data);
  return true;
}

int MaxChannelDiff(const uint8_t* a, const uint8_t* b) {
  int d = 0;
  for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(a[k] - b[k]));
  return d;
}

TEST(GeneratedSprites, ManifestMatchesTheFiles) {
  nlohmann::json m = ReadJson(kRes / "ui/sprites.json");
  ASSERT_TRUE(m.is_object()) << "sprites.json missing or not JSON";
  const std::vector<SpriteCase> sprites = Sprites();
  EXPECT_EQ(m.size(), sprites.size());
  for (const SpriteCase& c : sprites) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(m.contains(c.key));
    EXPECT_EQ(m[c.key]["file"], c.dir + "/" + c.key + ".png");
    EXPECT_EQ(m[c.key]["width"], c.w);
    EXPECT_EQ(m[c.key]["height"], c.h);
    EXPECT_EQ(m[c.key].contains("border"), c.nine_slice);
    EXPECT_EQ(m[c.key].value("wrap", ""), c.tiled ? "repeat" : "");
    if (c.nine_slice) {
      auto b = m[c.key]["border"].get<std::array<int, 4>>();  // left, bottom, right, top
      // The borders must leave at least one column, and below one row, in the middle to stretch.
      EXPECT_LT(b[0] + b[2], c.w);
      EXPECT_LT(b[1] + b[3], c.h);
    }
  }
}

TEST(GeneratedSprites, LoadWithTheirSizesAndAreNotBlank) {
  for (const SpriteCase& c : Sprites()) {
    SCOPED_TRACE(c.key);
    Png png;
    ASSERT_TRUE(LoadPng(kRes / c.dir / (c.key + ".png"), png));
    EXPECT_EQ(png.w, c.w);
    EXPECT_EQ(png.h, c.h);
    size_t covered = 0;
    std::set<int> colours;
    for (int y = 0; y < png.h; ++y) {
      for (int x = 0; x < png.w; ++x) {
        const uint8_t* p = png.At(x, y);
        if (p[3] > 0) ++covered;
        // Only nearly opaque pixels count, and each channel keeps its top four bits, so tiny shade
        // differences do not pass as new colours: (255, 128, 16) becomes 0xF81.
        if (p[3] > 200) colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
      }
    }
    const double coverage = static_cast<double>(covered) / (png.w * png.h);
    EXPECT_GT(coverage, 0.08);
    if (!c.tiled) {
      EXPECT_LT(coverage, 1.0) << "sprites keep transparent corners";
    }
    EXPECT_GE(static_cast<int>(colours.size()), c.min_colours);
  }
}

TEST(GeneratedSprites, NineSliceCentresStretchWithoutChange) {
  nlohmann::json m = ReadJson(kRes / "ui/sprites.json");
  for (const SpriteCase& c : Sprites()) {
    if (!c.nine_slice) continue;
    SCOPED_TRACE(c.key);
    Png png;
    ASSERT_TRUE(LoadPng(kRes / c.dir / (c.key + ".png"), png));
    auto b = m[c.key]["border"].get<std::array<int, 4>>();
    // Stretching repeats the middle columns: along every row they must be the same pixel.
    int worst = 0;
    for (int y = 0; y < png.h; ++y) {
      // b[0], the left border, is the first stretchable column and serves as the reference for its
      // row. All rows are checked because the top and bottom edges stretch sideways too.
      for (int x = b[0]; x < png.w - b[2]; ++x) worst = std::max(worst, MaxChannelDiff(png.At(x, y), png.At(b[0], y)));
    }
    EXPECT_LE(worst, 2);
    // Stretching also repeats the middle rows. Their colour may follow a gradient, but the outline
    // (alpha) must not change, or the rounding of the corners would be smeared along the edges.
    int worst_alpha = 0;
    // The border order is left, bottom, right, top while y runs downwards, so the middle starts at
    // b[3] and stops b[1] short of the height.
    for (int y = b[3]; y < png.h - b[1]; ++y) {
      for (int x = 0; x < png.w; ++x) {
        worst_alpha = std::max(worst_alpha, std::abs(png.At(x, y)[3] - png.At(x, b[3])[3]));
      }
    }
    EXPECT_LE(worst_alpha, 1);
  }
}

TEST(GeneratedSprites, TexturesTileWithoutASeam) {
  for (const SpriteCase& c : Sprites()) {
    if (!c.tiled) continue;
    SCOPED_TRACE(c.key);
    Png png;
    ASSERT_TRUE(LoadPng(kRes / c.dir / (c.key + ".png"), png));
    int inner = 0, seam = 0;
    for (int y = 0; y < png.h; ++y) {
      // The largest step between side-by-side pixels sets how much change is normal for this
      // texture; the wrapped edges may exceed it by one level.
      for (int x = 0; x + 1 < png.w; ++x) inner = std::max(inner, MaxChannelDiff(png.At(x, y), png.At(x + 1, y)));
      seam = std::max(seam, MaxChannelDiff(png.At(png.w - 1, y), png.At(0, y)));
    }
    for (int x = 0; x < png.w; ++x) seam = std::max(seam, MaxChannelDiff(png.At(x, png.h - 1), png.At(x, 0)));
    EXPECT_LE(seam, inner + 1);
  }
}

// ---- determinism and the tools' command lines -------------------------------------------------

int RunQuiet(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

TEST(GeneratedFiles, ASecondRunWritesIdenticalBytes) {
  const fs::path dir = fs::path(PASTIME_BINARY_DIR) / "generated_test_rerun";
  fs::remove_all(dir);
  ASSERT_EQ(RunQuiet(std::string("'") + PASTIME_SOUND_TOOL + "' '" + (dir / "sounds").string() + "'"), 0);
  ASSERT_EQ(RunQuiet(std::string("'") + PASTIME_ART_TOOL + "' '" + dir.string() + "' --room-skins '" +
                     (dir / "rooms").string() + "'"),
            0);
  size_t compared = 0;
  for (const char* sub : {"sounds", "ui", "textures"}) {
    for (const auto& e : fs::directory_iterator(dir / sub)) {
      SCOPED_TRACE(e.path().string());
      const fs::path built = kRes / sub / e.path().filename();
      ASSERT_TRUE(fs::exists(built));
      EXPECT_TRUE(ReadBytes(e.path()) == ReadBytes(built)) << "differs from the build's copy";
      ++compared;
    }
  }
  EXPECT_EQ(compared, std::size(kSounds) + 1 + Sprites().size() + 1);
  // The room skins and their pack list, byte for byte.
  const fs::path builtRooms = fs::path(PASTIME_BINARY_DIR) / "generated/packs/qombi";
  size_t rooms = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "rooms")) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), dir / "rooms");
    SCOPED_TRACE(rel.string());
    EXPECT_TRUE(ReadBytes(e.path()) == ReadBytes(builtRooms / rel)) << "differs from the build's copy";
    ++rooms;
  }
  EXPECT_EQ(rooms, 26u * 3 + 1);
  fs::remove_all(dir);
}

TEST(GeneratedFiles, ToolsRefuseBadCommandLines) {
  const std::string sound = std::string("'") + PASTIME_SOUND_TOOL + "'";
  const std::string art = std::string("'") + PASTIME_ART_TOOL + "'";
  struct Case { std::string cmd; };
  // Wrong argument counts, an unknown option, and a path under /proc, where directories cannot be
  // created.
  const Case cases[] = {{sound}, {sound + " a b"}, {sound + " /proc/no-such-dir/x"}, {art},
                        {art + " --bogus"}, {art + " /proc/no-such-dir/x"}};
  for (const Case& c : cases) EXPECT_NE(RunQuiet(c.cmd), 0) << c.cmd;
}

}  // namespace

// The shop shows six different pictures on every tab, as the skins differ in play.
TEST(GeneratedSprites, TheShopsSkinPicturesDifferOnEveryTab) {
  for (const char* kind : {"ring", "post", "floor"}) {
    std::vector<Png> pics(6);
    for (int i = 0; i < 6; ++i)
      ASSERT_TRUE(LoadPng(kRes / "ui" / ("ferrule_" + std::string(kind) + "_" + std::to_string(i) + ".png"), pics[i]));
    for (int i = 0; i < 6; ++i)
      for (int j = i + 1; j < 6; ++j) {
        int changed = 0;
        for (int y = 0; y < pics[i].h; ++y)
          for (int x = 0; x < pics[i].w; ++x) changed += MaxChannelDiff(pics[i].At(x, y), pics[j].At(x, y)) > 24;
        EXPECT_GT(changed, pics[i].w * pics[i].h / 50) << kind << " " << i << " and " << j;
      }
  }
}

// ---- room skins ------------------------------------------------------------------------------

namespace {

const char* const kRoomParts[] = {"wall_bg", "room", "top"};

// Mean colour of a JPEG, or empty when it is not a 256×256 JPEG.
std::vector<double> MeanColour(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return {};
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
  if (!px) return {};
  std::vector<double> mean(3, 0.0);
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) mean[c] += px[i * 3 + c] / 255.0 / (w * h);
  stbi_image_free(px);
  if (w != 256 || h != 256) return {};
  return mean;
}

}  // namespace

// The 26 room skins: every key the game loads is in the qombi pack's catalog
// as a texture, each file a small real JPEG, and no two skins alike.
TEST(GeneratedRoomSkins, EverySkinIsInTheQombiPackAsThreeDistinctJpegs) {
  const nlohmann::json catalog = ReadJson(kRes / "packs/catalog.json");
  ASSERT_TRUE(catalog.is_object() && catalog.contains("assets"));
  const fs::path dir = fs::path(PASTIME_BINARY_DIR) / "generated/packs/qombi";
  std::vector<std::vector<double>> looks;
  for (int skin = 1; skin <= 26; ++skin) {
    std::vector<double> look;
    for (const char* part : kRoomParts) {
      const std::string file = "RoomSkins/skin" + std::to_string(skin) + "/" + part + ".jpg";
      SCOPED_TRACE(file);
      const std::string key = "Assets/GameMain/QOMBI/RescueGame/" + file;
      ASSERT_TRUE(catalog["assets"].contains(key));
      EXPECT_EQ(catalog["assets"][key]["pack"], "qombi");
      EXPECT_EQ(catalog["assets"][key]["type"], "texture");
      const std::vector<uint8_t> bytes = ReadBytes(dir / file);
      EXPECT_LT(bytes.size(), 40u * 1024) << "keep the pack small";
      std::vector<double> mean = MeanColour(bytes);
      ASSERT_EQ(mean.size(), 3u) << "not a 256x256 JPEG";
      look.insert(look.end(), mean.begin(), mean.end());
    }
    looks.push_back(look);
  }
  // Two skins whose three surfaces average to nearly the same colours would
  // read as one room to a player.
  for (size_t a = 0; a < looks.size(); ++a)
    for (size_t b = a + 1; b < looks.size(); ++b) {
      double d = 0;
      for (size_t k = 0; k < looks[a].size(); ++k) d += std::abs(looks[a][k] - looks[b][k]);
      EXPECT_GT(d, 0.08) << "skins " << a + 1 << " and " << b + 1 << " look alike";
    }
}
