#include "app/app.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <stb_image.h>

#include "common/desktop_keys.h"
#include "common/game_data.h"
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/display.h"
#include "engine/platform/play_area.h"
#include "engine/render/components.h"
#include "engine/render/texture.h"
#include "engine/scenario/autoplay.h"
#include "engine/scenario/scenario.h"
#include "engine/template.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// A scene, template or script file, bounded like every document.
std::optional<std::string> ReadFile(const fs::path& p, std::string* why = nullptr) {
  std::string text, err;
  if (!engine::ReadDocumentFile(p.string(), text, err)) {
    if (why) *why = err;
    return std::nullopt;
  }
  return text;
}

// A missing directory gives an empty list, so a resource directory needs no scenes or templates of
// its own. The error_code overloads keep the walk from throwing: an error while stepping ends it,
// and what was found so far is returned.
std::vector<fs::path> JsonFilesUnder(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
  // Directory iteration has no defined order; sorting makes registration and the content check go
  // the same way on every run.
  std::sort(out.begin(), out.end());
  return out;
}

// Frame figures of a run, per phase: logic (events, the runtime's frame up to
// drawing), render submission (the systems' Render: culling, batching, GL
// calls) and present (the blit and swap, and in a paced run the wait for the
// next frame's time).
struct FrameStats {
  struct Sample {
    double total, logic, render, present;
  };
  std::vector<Sample> frames;
  std::string mode;
  int triangles = -1, drawCalls = 0, maxTriangles = 0;  // of the last frame drawn; the most in one frame
  std::chrono::steady_clock::time_point t0, t1;

  void Begin() { t0 = std::chrono::steady_clock::now(); }
  void Middle() { t1 = std::chrono::steady_clock::now(); }
  void Drew(const engine::Renderer* r) {
    if (!r || !r->gl()) return;
    triangles = r->stats().triangles;
    drawCalls = r->stats().drawCalls;
    maxTriangles = std::max(maxTriangles, triangles);
  }
  // Set to print a line the moment the first frame is done (start-up
  // benchmarks time its arrival), measured from the start of the run.
  std::FILE* announce = nullptr;
  std::chrono::steady_clock::time_point runStart = std::chrono::steady_clock::now();

  void End(double renderMs) {
    auto t2 = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    double work = ms(t0, t1);
    frames.push_back({ms(t0, t2), std::max(0.0, work - renderMs), renderMs, ms(t1, t2)});
    if (announce && frames.size() == 1) {
      std::fprintf(announce, "stats: first frame done %.3f ms into the run\n", ms(runStart, t2));
      std::fflush(announce);
    }
  }

  void Print(std::FILE* f) const {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    if (frames.empty()) {
      std::fprintf(f, "stats: no frames, peak RSS %.1f MiB\n", ru.ru_maxrss / 1024.0);
      return;
    }
    struct Summary {
      double mean, p50, p99, max;
    };
    auto summarise = [&](double Sample::*field) {
      std::vector<double> s;
      s.reserve(frames.size());
      for (const Sample& x : frames) s.push_back(x.*field);
      std::sort(s.begin(), s.end());
      double sum = 0;
      for (double v : s) sum += v;
      auto pct = [&](double p) { return s[std::min(s.size() - 1, static_cast<size_t>(p * (s.size() - 1) + 0.5))]; };
      return Summary{sum / s.size(), pct(0.5), pct(0.99), s.back()};
    };
    Summary t = summarise(&Sample::total);
    std::fprintf(f, "stats: frames %zu (%s), frame ms mean %.3f p50 %.3f p99 %.3f max %.3f, peak RSS %.1f MiB\n",
                 frames.size(), mode.c_str(), t.mean, t.p50, t.p99, t.max, ru.ru_maxrss / 1024.0);
    const std::pair<const char*, double Sample::*> phases[] = {
        {"logic", &Sample::logic}, {"render", &Sample::render}, {"present", &Sample::present}};
    for (auto& [name, field] : phases) {
      Summary p = summarise(field);
      std::fprintf(f, "stats: %-7s ms mean %.3f p50 %.3f p99 %.3f max %.3f\n", name, p.mean, p.p50, p.p99, p.max);
    }
    // Where the stutters are: the slowest frames by number (from 1), with
    // their logic and render parts.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    size_t worst = std::min<size_t>(5, order.size());
    std::partial_sort(order.begin(), order.begin() + worst, order.end(),
                      [&](size_t a, size_t b) { return frames[a].total > frames[b].total; });
    std::fprintf(f, "stats: slowest frames");
    for (size_t k = 0; k < worst; ++k) {
      const Sample& x = frames[order[k]];
      std::fprintf(f, "%s #%zu %.3f ms (logic %.3f, render %.3f)", k ? "," : "", order[k] + 1, x.total, x.logic,
                   x.render);
    }
    std::fprintf(f, "\n");
    if (triangles >= 0)
      std::fprintf(f, "stats: last frame %d triangles in %d draw calls; at most %d triangles a frame\n", triangles,
                   drawCalls, maxTriangles);
  }
};

std::function<void()>& FrameObserver() {
  static std::function<void()> f;
  return f;
}

void FrameDone() {
  if (FrameObserver()) FrameObserver()();
}

int StartSceneFailed(const std::string& scene) {
  std::fprintf(stderr, "pastime: the start scene \"%s\" failed to build (the log says why)\n", scene.c_str());
  return 2;
}

// The window's place between runs, in the stored settings.
constexpr const char* kWindowW = "desktop_window_w";
constexpr const char* kWindowH = "desktop_window_h";
constexpr const char* kWindowX = "desktop_window_x";
constexpr const char* kWindowY = "desktop_window_y";

bool StoredSize(int& w, int& h) {
  auto& st = engine::SettingsStore::Get();
  int sw = st.GetInt(kWindowW, 0), sh = st.GetInt(kWindowH, 0);
  if (sw < 64 || sh < 64 || sw > 16384 || sh > 16384) return false;
  w = sw;
  h = sh;
  return true;
}

// Puts the window where it was, unless that place is on no connected display.
void RestorePosition(engine::Window& win) {
  auto& st = engine::SettingsStore::Get();
  if (!st.HasKey(kWindowX) || !st.HasKey(kWindowY)) return;
  int x = st.GetInt(kWindowX), y = st.GetInt(kWindowY);
  engine::IVec2 s = win.size();
  if (!engine::WindowPlaceVisible({float(x), float(y), float(s.x), float(s.y)}, engine::Window::DisplayBounds())) {
    engine::Log::Info("window: the remembered place " + std::to_string(x) + "," + std::to_string(y) +
                      " is on no display; centred instead");
    return;
  }
  win.SetPosition(x, y);
}

void RememberPlace(engine::Window& win) {
  if (!win.isOpen() || win.fullscreen()) return;
  engine::IVec2 s = win.size(), p = win.position();
  if (s.x <= 0 || s.y <= 0) return;
  auto& st = engine::SettingsStore::Get();
  st.SetInt(kWindowW, s.x);
  st.SetInt(kWindowH, s.y);
  st.SetInt(kWindowX, p.x);
  st.SetInt(kWindowY, p.y);
}

// The app's icon from the art tool's pictures; empty when it cannot be read.
void LoadIcon(engine::WindowOptions& wo) {
  auto bytes = engine::Resources::ReadBytes("ui/app_icon.png");
  if (!bytes) return;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &n, 4);
  if (!px) return;
  wo.iconW = w;
  wo.iconH = h;
  wo.iconRGBA.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
}

}  // namespace

void SetFrameObserver(std::function<void()> observer) { FrameObserver() = std::move(observer); }

void UseResourceReaders() {
  engine::RenderAssets::SetReader([](const std::string& key, std::vector<uint8_t>& out, std::string& err) {
    auto b = engine::Resources::ReadBytes(key);
    if (!b) {
      err = "cannot open " + key;
      return false;
    }
    out = std::move(*b);
    return true;
  });
  // Pictures listed in a pack (a level's room skin) decode from the pack's
  // bytes; keys outside the catalog still load through the reader above.
  engine::Assets::RegisterDecoder(
      "texture",
      [](const std::string& key, std::vector<uint8_t> bytes, std::string* err) -> std::shared_ptr<void> {
        std::string why;
        auto t = engine::Texture::FromImage(bytes, key, why);
        if (!t) *err = key + ": " + why;
        return t;
      },
      false);
  // Sound keys ("click") name files through the sound tool's manifest, read
  // once at the first load.
  engine::SetAudioByteReader([](const std::string& key, std::vector<uint8_t>& bytes, std::string& err) {
    static const nlohmann::json manifest = [] {
      auto text = engine::Resources::ReadText("sounds/sounds.json");
      auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
      return j.is_object() ? j : nlohmann::json::object();
    }();
    std::string path = key;
    if (auto it = manifest.find(key); it != manifest.end() && it->is_object() && it->value("file", "") != "")
      path = (*it)["file"].get<std::string>();
    auto b = engine::Resources::ReadBytes(path);
    if (!b) {
      err = "no sound \"" + key + "\" among the resources";
      return false;
    }
    bytes = std::move(*b);
    return true;
  });
}

// Where a scenario's screenshot goes: a relative path lands under the build
// directory's screenshots/, whatever directory the app was started from, so
// no script writes pictures into the source tree.
std::string ScenarioPicturePath(const std::string& path) {
  fs::path p(path);
  if (p.is_absolute()) return path;
#ifdef PASTIME_BUILD_DIR
  fs::path dir = fs::path(PASTIME_BUILD_DIR) / "screenshots";
#else
  fs::path dir = fs::current_path() / "screenshots";
#endif
  fs::path out = dir / p;
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  return out.string();
}

std::string DefaultResourceDir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("PASTIME_RES_DIR"); env && *env) return env;
#ifdef PASTIME_DEFAULT_RES_DIR
  return PASTIME_DEFAULT_RES_DIR;
#else
  return "res";
#endif
}

int RegisterSceneFiles(engine::Runtime& rt, const std::vector<std::string>& resourceDirs) {
  int n = 0;
  for (const std::string& dir : resourceDirs) {
    for (const fs::path& p : JsonFilesUnder(fs::path(dir) / "scenes")) {
      std::string name = p.stem().string();
      std::string file = p.string();
      rt.RegisterScene(name, [file](engine::Runtime& r) {
        std::string why;
        auto text = ReadFile(file, &why);
        if (!text) {
          engine::Log::Error(file + ": cannot read the scene file (" + why + ")");
          return false;
        }
        std::string err;
        auto t = engine::Template::Parse(*text, file, &err);
        if (!t) {
          engine::Log::Error(err);
          return false;
        }
        return t->Instantiate(r) != nullptr;
      });
      ++n;
    }
  }
  return n;
}

namespace {

engine::Vec2 Pair(const nlohmann::json& rect, const char* key, engine::Vec2 fallback) {
  auto it = rect.find(key);
  if (it == rect.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// The size of a node's rectangle inside a parent of that size; nodes
// without a rectangle take their parent's.
engine::Vec2 RectSize(const nlohmann::json& node, engine::Vec2 parent) {
  auto it = node.find("rect");
  if (it == node.end() || !it->is_object()) return parent;
  engine::Vec2 amin = Pair(*it, "anchorMin", {0.5f, 0.5f}), amax = Pair(*it, "anchorMax", {0.5f, 0.5f});
  engine::Vec2 size = Pair(*it, "size", {100, 100});
  return {parent.x * (amax.x - amin.x) + size.x, parent.y * (amax.y - amin.y) + size.y};
}

template <class E>
void ReadEnum(const nlohmann::json& c, const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
  auto it = c.find(key);
  if (it == c.end()) return;
  if (it->is_number_integer()) out = static_cast<E>(it->get<int>());
  if (it->is_string())
    for (auto& [n, v] : names)
      if (*it == n) out = v;
}

void CheckTextsOf(const nlohmann::json& node, const std::string& path, engine::Vec2 parent, const std::string& file,
                  std::vector<std::string>& out) {
  if (!node.is_object()) return;
  engine::Vec2 size = RectSize(node, parent);
  std::string name = node.value("name", std::string("?"));
  std::string here = path.empty() ? name : path + "/" + name;
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const auto& c : *comps) {
      if (!c.is_object()) continue;
      std::string type = c.value("type", std::string());
      if (type != "Text" && type != "engine::Text") continue;
      engine::Text t;
      t.text = c.value("text", std::string());
      t.fontSize = c.value("fontSize", t.fontSize);
      t.lineSpacing = c.value("lineSpacing", t.lineSpacing);
      ReadEnum(c, "horizontalOverflow", t.horizontalOverflow,
               {{"Wrap", engine::HorizontalWrap::Wrap}, {"Overflow", engine::HorizontalWrap::Overflow}});
      ReadEnum(c, "verticalOverflow", t.verticalOverflow,
               {{"Truncate", engine::VerticalWrap::Truncate}, {"Overflow", engine::VerticalWrap::Overflow}});
      // A label filled in at run time is checked with one line of text.
      if (t.text.empty()) t.text = "0";
      std::string problem = t.FitProblem(size);
      if (!problem.empty()) out.push_back(file + ": " + here + ": " + problem);
    }
  }
  if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
    for (const auto& k : *kids) CheckTextsOf(k, here, size, file, out);
}

}  // namespace

std::vector<std::string> TextFitReport(const nlohmann::json& doc, const std::string& file) {
  std::vector<std::string> out;
  const engine::Vec2 screen{720, 1280};
  if (auto roots = doc.find("roots"); doc.is_object() && roots != doc.end() && roots->is_array()) {
    for (const auto& r : *roots) CheckTextsOf(r, "", screen, file, out);
  } else {
    CheckTextsOf(doc, "", screen, file, out);
  }
  return out;
}

int CheckContent(const std::vector<std::string>& resourceDirs, std::ostream& out) {
  int bad = 0, checked = 0;
  std::vector<std::string> unfit;
  for (const std::string& dir : resourceDirs) {
    for (const char* sub : {"scenes", "templates"}) {
      for (const fs::path& p : JsonFilesUnder(fs::path(dir) / sub)) {
        ++checked;
        std::string why;
        auto text = ReadFile(p, &why);
        std::string err;
        auto t = text ? engine::Template::Parse(*text, p.string(), &err) : nullptr;
        if (!text) err = p.string() + ": cannot read (" + why + ")";
        std::vector<std::string> errors;
        if (!t)
          errors.push_back(err);
        else
          errors = t->Validate();
        if (!errors.empty()) {
          for (auto& e : errors) out << e << "\n";
          ++bad;
          return bad;  // the first bad file stops the check
        }
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        std::string rel = (fs::path(sub) / fs::relative(p, fs::path(dir) / sub)).string();
        for (auto& u : TextFitReport(doc, rel)) unfit.push_back(u);
      }
    }
  }
  // Texts that do not fit are all reported, file by file.
  if (!unfit.empty()) {
    for (auto& u : unfit) out << u << "\n";
    out << "content: " << unfit.size() << " texts do not fit their boxes\n";
    return static_cast<int>(unfit.size());
  }
  out << "content: " << checked << " files checked, all good\n";
  return bad;
}

int RunApp(const Options& o, bool endProcess) {
  FrameStats stats;
  engine::LogLevel level = engine::LogLevel::Warn;
  engine::Log::ParseLevel(o.logLevel, level);
  engine::Log::SetPrintLevel(level);

  std::vector<std::string> resourceDirs{DefaultResourceDir()};
  for (const std::string& d : o.resourceDirs) resourceDirs.push_back(d);

  // Built-in resources with the --resource-dir overlays; the content check
  // needs them too (sprites and sounds resolve through them).
  engine::Resources::SetRoot(resourceDirs.front());
  for (const std::string& d : o.resourceDirs) engine::Resources::AddOverlay(d);
  engine::Layers::HookTemplates();
  UseResourceReaders();

  engine::Runtime rt;
  engine::TweenSystem tweens(rt);
  engine::AnimationSystem animation(rt);
  // Headless runs have no sound device; the audio runs silently on the frame clock.
  engine::AudioSystem audio(rt, !o.headless && !o.checkContent);

  // Stored settings, with --set applied before anything reads them.
  engine::SettingsStore::Open(o.dataDir);
  for (auto& [k, v] : o.sets) engine::SettingsStore::Get().SetFromText(k, v);
  if (!o.sets.empty()) engine::SettingsStore::Get().Flush();

  // The host: the desktop stand-in, or none (every call skipped).
  engine::HostBridge host;
  rt.AddSystem(&host);
  if (o.host == "desktop") {
    auto desktop = std::make_unique<engine::DesktopHost>(o.hostConfig);
    // Scripts answer videos at once unless the configuration says otherwise.
    bool delaySet = false;
    for (auto& kv : o.hostConfig) delaySet = delaySet || kv.first == "videoDelay";
    if (!o.script.empty() && !delaySet) desktop->videoDelay = 0;
    desktop->onQuit = [&rt] { rt.Quit(); };
    host.Attach(std::move(desktop));
  }

  // The addressable assets with their download cache in the data dir.
  engine::Assets assets(rt);
  std::string dataDir = o.dataDir.empty() ? engine::SettingsStore::DefaultDataDir().string() : o.dataDir;
  assets.SetCacheDir(dataDir + "/content-cache");
  if (!o.contentUrl.empty()) assets.SetContentUrl(o.contentUrl);
  if (o.seed) rt.random.Seed(*o.seed);
  rt.input.screenSize = {static_cast<float>(o.windowW), static_cast<float>(o.windowH)};
  engine::PhysicsSystem physics(rt);
  physics.debugDraw = o.dev;
  common::GameData::s_ForceDevMode = o.dev;
  if (!o.font.empty()) engine::Font::SetOverridePath(o.font);
  // Where the font search found the font, so the next start skips fontconfig.
  engine::Font::SetSearchCacheFile(dataDir + "/font-path.txt");
  engine::UiSystem ui(rt);

  // The window and renderer. Headless means no window and no GPU, unless a
  // screenshot is asked for (by --screenshot or a script's screenshot
  // command): then frames render offscreen.
  bool wantsPictures = !o.screenshot.empty();
  std::vector<engine::ScenarioCommand> commands;
  std::vector<std::string> scriptErrors;
  std::optional<std::string> scriptText;
  std::string scriptWhy;
  if (!o.script.empty()) {
    scriptText = ReadFile(o.script, &scriptWhy);
    if (scriptText) {
      engine::ParseScenario(*scriptText, commands, scriptErrors);
      for (auto& c : commands) wantsPictures = wantsPictures || c.verb == "screenshot";
    }
  }
  engine::Display display;
  engine::DisplayOptions dopt;
  dopt.window.width = o.windowW;
  dopt.window.height = o.windowH;
  dopt.window.fullscreen = o.fullscreen;
  dopt.headless = (o.headless && !wantsPictures) || o.checkContent;
  dopt.offscreen = o.headless && wantsPictures;
  dopt.dev = o.dev;
  dopt.unpaced = o.unpaced;
  // A player's window comes back as it was left; --window wins, and runs
  // for tests and pictures (headless) always use their own size.
  const bool playerWindow = !o.headless && !o.checkContent;
  if (playerWindow && !o.windowGiven) StoredSize(dopt.window.width, dopt.window.height);
  if (playerWindow) LoadIcon(dopt.window);
  display.Open(rt, dopt);
  if (playerWindow && display.window().isOpen()) RestorePosition(display.window());
  // The desktop's keyboard controls (the phone's entry point makes none).
  common::DesktopKeys desktopKeys(rt);
  // The content check runs with every subsystem's asset loaders in place.
  if (o.checkContent) return CheckContent(resourceDirs, std::cout) == 0 ? 0 : 1;
  physics.SetScreenRay([](engine::Vec2 p, engine::Vec3& origin, engine::Vec3& dir) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    engine::Ray r = cam->ScreenPointToRay(p);
    origin = r.origin;
    dir = r.direction;
    return true;
  });
  // --dev: what the physics sees, as lines over the scene.
  if (o.dev && display.renderer())
    display.renderer()->AddPass(150, [&physics](const engine::FrameInfo& f) {
      if (!f.batch) return;
      for (const engine::DebugLine& l : physics.DebugLines()) {
        auto a = engine::Display::WorldToScreen(l.from), b = engine::Display::WorldToScreen(l.to);
        if (!a || !b) continue;
        engine::Vec2 d = *b - *a;
        float len = glm::length(d);
        if (len < 1e-3f) continue;
        engine::Vec2 n = engine::Vec2(-d.y, d.x) / len;  // half a pixel either side
        engine::Vec2 q[4] = {*a - n * 0.75f, *b - n * 0.75f, *b + n * 0.75f, *a + n * 0.75f};
        f.batch->Quad(q, l.color);
      }
    });
  auto pictureHooks = [&display](engine::ScenarioHooks& h) {
    h.screenshot = [&display](const std::string& path, std::string& err) {
      return display.Screenshot(ScenarioPicturePath(path), err);
    };
    h.kill = [](int exitCode) {
      std::fflush(nullptr);
      std::_Exit(exitCode);
    };
    h.worldToScreen = [](const engine::Vec3& w) { return engine::Display::WorldToScreen(w); };
  };

  // Scripts and headless runs use the fixed clock, so runs repeat exactly.
  bool fixedClock = !o.script.empty() || !o.autoplay.empty() || o.headless || o.fixedDt.has_value();
  float fixedDt = o.fixedDt.value_or(1.f / 60);
  if (fixedClock) rt.clock.SetFixed(std::chrono::system_clock::from_time_t(1767261600));  // 2026-01-01 10:00 UTC

  RegisterSceneFiles(rt, resourceDirs);
  std::string scene = o.scene;
  if (!rt.HasScene(scene)) {
    std::fprintf(stderr, "pastime: no scene named \"%s\"\n", scene.c_str());
    return 2;
  }

  stats.announce = o.stats ? stdout : nullptr;
  stats.mode = !display.drawing() ? "headless, nothing drawn"
               : display.paced()  ? "paced to the frame rate"
                                  : "unpaced";
  auto timedFrames = [&](engine::ScenarioRunner& runner) {
    runner.beforeFrame = [&] {
      stats.Begin();
      display.BeginFrame(rt);
    };
    runner.afterFrame = [&] {
      stats.Middle();
      display.EndFrame();
      FrameDone();
      stats.End(rt.lastRenderMs());
      stats.Drew(display.renderer());
    };
  };
  int exitCode = 0;
  if (!o.script.empty()) {
    if (!scriptText) {
      std::fprintf(stderr, "pastime: cannot read script %s (%s)\n", o.script.c_str(), scriptWhy.c_str());
      return 2;
    }
    if (commands.empty() && scriptErrors.empty()) {
      std::fprintf(stderr, "pastime: script %s has no command\n", o.script.c_str());
      return 2;
    }
    if (!scriptErrors.empty()) {
      for (auto& e : scriptErrors) std::fprintf(stdout, "%s: %s\n", o.script.c_str(), e.c_str());
      std::fprintf(stdout, "0 passed, %zu failed\n", scriptErrors.size());
      return 1;
    }
    // A script that starts by choosing its scene does not load the start one first.
    if (commands.front().verb != "scene") {
      rt.LoadScene(scene);
      if (rt.sceneFailed()) return StartSceneFailed(scene);
    }
    engine::ScenarioHooks hooks;
    hooks.settleWorkers = [&assets] { assets.WaitForWorkers(); };
    hooks.screenRectOf = [](engine::GameObject* obj) { return engine::ui::ScreenRect(obj); };
    hooks.resizeWindow = [&display, &rt](int w, int h) { display.Resize(rt, w, h); };
    hooks.storeGet = [](const std::string& key) -> std::optional<nlohmann::json> {
      auto v = engine::SettingsStore::Get().Find(key);
      if (!v) return std::nullopt;
      return std::visit([](auto&& x) { return nlohmann::json(x); }, *v);
    };
    pictureHooks(hooks);
    engine::ScenarioRunner runner(rt, hooks, fixedDt, std::cout);
    timedFrames(runner);
    exitCode = runner.Run(commands) == 0 ? 0 : 1;
  } else if (!o.autoplay.empty()) {
    // GAME or GAME:FROM-TO.
    std::string game = o.autoplay, range;
    if (auto colon = game.find(':'); colon != std::string::npos) {
      range = game.substr(colon + 1);
      game = game.substr(0, colon);
    }
    const engine::Autoplayer* ap = engine::Autoplayers::Find(game);
    if (!ap) {
      std::fprintf(stderr, "pastime: no autoplayer for \"%s\"\n", game.c_str());
      return 2;
    }
    int from = ap->firstLevel, to = ap->lastLevelNow ? ap->lastLevelNow() : ap->lastLevel;
    if (!range.empty()) {
      char dash = 0, extra = 0;
      if (std::sscanf(range.c_str(), "%d%c%d%c", &from, &dash, &to, &extra) != 3 || dash != '-' || from < 1 ||
          to < from) {
        std::fprintf(stderr, "pastime: --autoplay %s: expected FROM-TO, found \"%s\"\n", game.c_str(), range.c_str());
        return 2;
      }
    }
    engine::ScenarioHooks hooks;
    hooks.settleWorkers = [&assets] { assets.WaitForWorkers(); };
    hooks.screenRectOf = [](engine::GameObject* obj) { return engine::ui::ScreenRect(obj); };
    pictureHooks(hooks);
    engine::ScenarioRunner runner(rt, hooks, fixedDt, std::cout);
    timedFrames(runner);
    engine::AutoplayResult r = ap->play(rt, runner, from, to);
    std::printf("%s: %d won, %d failed\n", game.c_str(), r.won, r.failed);
    exitCode = r.failed == 0 ? 0 : 1;
  } else {
    rt.LoadScene(scene);
    if (rt.sceneFailed()) return StartSceneFailed(scene);
    long frames = o.frames.value_or(o.headless ? 600 : -1);
    auto last = std::chrono::steady_clock::now();
    for (long i = 0; (frames < 0 || i < frames) && !rt.quitRequested(); ++i) {
      stats.Begin();
      float dt = fixedClock ? fixedDt : std::chrono::duration<float>(stats.t0 - last).count();
      last = stats.t0;
      display.BeginFrame(rt);
      rt.Frame(dt);
      stats.Middle();
      display.EndFrame();
      FrameDone();
      stats.End(rt.lastRenderMs());
      stats.Drew(display.renderer());
    }
  }
  if (!o.screenshot.empty()) {
    std::string err;
    if (!display.Screenshot(o.screenshot, err)) {
      std::fprintf(stderr, "pastime: --screenshot: %s\n", err.c_str());
      exitCode = exitCode ? exitCode : 1;
    }
  }
  // Closing pauses first, so records save, then the store is flushed.
  auto closing = std::chrono::steady_clock::now();
  if (playerWindow) RememberPlace(display.window());
  rt.SetPaused(true);
  auto paused = std::chrono::steady_clock::now();
  rt.Shutdown();
  auto shut = std::chrono::steady_clock::now();
  engine::SettingsStore::Get().Flush();
  if (o.stats) {
    auto saved = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    stats.Print(stdout);
    std::printf("stats: closing (pause, teardown, save) %.3f ms (pause %.3f, teardown %.3f, save %.3f)\n",
                ms(closing, saved), ms(closing, paused), ms(paused, shut), ms(shut, saved));
  }
  if (endProcess) {
    // Everything worth keeping is on disk: the records saved at the pause,
    // the store flushed. Taking down the rest (the window and the GL driver's
    // threads, every subsystem, the libraries' static state) would take
    // longer than the start-up; the process ends here instead. A download
    // still running is cut off like a killed one, which the next start
    // cleans up.
    engine::SettingsStore::Close();
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
}

}  // namespace app
