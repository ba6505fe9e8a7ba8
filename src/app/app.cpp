#include "app/app.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/game_data.h"
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/display.h"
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
  dopt.unpaced = o.unpaced;
  display.Open(rt, dopt);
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
      stats.End(rt.lastRenderMs());
      stats.Drew(display.renderer());
    };
  };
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
    timedFrames(runner);
    engine::AutoplayResult r = ap->play(rt, runner, from, to);
    std::printf("%s: %d won, %d failed\n", game.c_str(), r.won, r.failed);
    exitCode = r.failed == 0 ? 0 : 1;
  } else {
    rt.LoadScene(scene);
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
  rt.SetPaused(true);
  rt.Shutdown();
  engine::SettingsStore::Get().Flush();
  if (o.stats) {
    stats.Print(stdout);
    std::printf("stats: closing (pause, teardown, save) %.3f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count());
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
