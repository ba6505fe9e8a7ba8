#include "app/app.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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

std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<fs::path> JsonFilesUnder(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

struct FrameStats {
  std::vector<double> ms;
  void Print(std::FILE* f) const {
    if (ms.empty()) {
      std::fprintf(f, "stats: no frames\n");
      return;
    }
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s) sum += v;
    auto pct = [&](double p) { return s[std::min(s.size() - 1, static_cast<size_t>(p * (s.size() - 1) + 0.5))]; };
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::fprintf(f, "stats: frames %zu, frame ms mean %.3f p50 %.3f p99 %.3f max %.3f, peak RSS %.1f MiB\n",
                 s.size(), sum / s.size(), pct(0.5), pct(0.99), s.back(), ru.ru_maxrss / 1024.0);
  }
};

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

std::string DefaultResourceDir() {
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
        auto text = ReadFile(file);
        if (!text) {
          engine::Log::Error(file + ": cannot read the scene file");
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

int CheckContent(const std::vector<std::string>& resourceDirs, std::ostream& out) {
  int bad = 0, checked = 0;
  for (const std::string& dir : resourceDirs) {
    for (const char* sub : {"scenes", "templates"}) {
      for (const fs::path& p : JsonFilesUnder(fs::path(dir) / sub)) {
        ++checked;
        auto text = ReadFile(p);
        std::string err;
        auto t = text ? engine::Template::Parse(*text, p.string(), &err) : nullptr;
        if (!text) err = p.string() + ": cannot read";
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
      }
    }
  }
  out << "content: " << checked << " files checked, all good\n";
  return bad;
}

int RunApp(const Options& o) {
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
  engine::UiSystem ui(rt);

  // The window and renderer. Headless means no window and no GPU, unless a
  // screenshot is asked for (by --screenshot or a script's screenshot
  // command): then frames render offscreen.
  bool wantsPictures = !o.screenshot.empty();
  std::vector<engine::ScenarioCommand> commands;
  std::vector<std::string> scriptErrors;
  std::optional<std::string> scriptText;
  if (!o.script.empty()) {
    scriptText = ReadFile(o.script);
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
    h.screenshot = [&display](const std::string& path, std::string& err) { return display.Screenshot(path, err); };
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

  FrameStats stats;
  int exitCode = 0;
  if (!o.script.empty()) {
    if (!scriptText) {
      std::fprintf(stderr, "pastime: cannot read script %s\n", o.script.c_str());
      return 2;
    }
    if (!scriptErrors.empty()) {
      for (auto& e : scriptErrors) std::fprintf(stdout, "%s: %s\n", o.script.c_str(), e.c_str());
      std::fprintf(stdout, "0 passed, %zu failed\n", scriptErrors.size());
      return 1;
    }
    // A script that starts by choosing its scene does not load the start one first.
    if (commands.empty() || commands.front().verb != "scene") rt.LoadScene(scene);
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
    runner.beforeFrame = [&display, &rt] { display.BeginFrame(rt); };
    runner.afterFrame = [&display] { display.EndFrame(); };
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
    int from = ap->firstLevel, to = ap->lastLevel;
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
    runner.beforeFrame = [&display, &rt] { display.BeginFrame(rt); };
    runner.afterFrame = [&display] { display.EndFrame(); };
    engine::AutoplayResult r = ap->play(rt, runner, from, to);
    std::printf("%s: %d won, %d failed\n", game.c_str(), r.won, r.failed);
    exitCode = r.failed == 0 ? 0 : 1;
  } else {
    rt.LoadScene(scene);
    long frames = o.frames.value_or(o.headless ? 600 : -1);
    auto last = std::chrono::steady_clock::now();
    for (long i = 0; (frames < 0 || i < frames) && !rt.quitRequested(); ++i) {
      auto t0 = std::chrono::steady_clock::now();
      float dt = fixedClock ? fixedDt : std::chrono::duration<float>(t0 - last).count();
      last = t0;
      display.BeginFrame(rt);
      rt.Frame(dt);
      display.EndFrame();
      stats.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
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
  if (playerWindow) RememberPlace(display.window());
  rt.SetPaused(true);
  rt.Shutdown();
  engine::SettingsStore::Get().Flush();
  if (o.stats) stats.Print(stdout);
  return exitCode;
}

}  // namespace app
