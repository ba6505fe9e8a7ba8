#include "engine/platform/window.h"

#include <charconv>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <thread>

#include "engine/log.h"
#include "engine/platform/play_area.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Mesa frees not quite everything when its driver is unloaded at the last
// window's close; with the driver kept mapped, leak reports name it (and
// tests/lsan.supp can suppress it) instead of an unknown module.
void PinDriver() {
#if !defined(__ANDROID__)
  // RTLD_NOLOAD loads nothing new: it only finds libraries already mapped, and RTLD_NODELETE then
  // keeps those mapped. Hence the call comes after the context is created, when the driver is in.
  for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "swrast_dri.so", "libgallium_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& o) {
  Close();
  headless_ = o.headless;
  if (headless_) return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("window: SDL video does not start: ") + SDL_GetError());
      return false;
    }
    ownsVideo_ = true;
  }
  // Touches come as touches; SDL's mouse copies of them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__ANDROID__)
  es_ = true;
#else
  es_ = o.gles;
#endif
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es_ ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                 (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, o.width), std::max(1, o.height), flags);
  if (!window_) {
    Log::Error(std::string("window: cannot open a window: ") + SDL_GetError());
    Close();
    return false;
  }
  fullscreen_ = o.fullscreen;
  if (o.iconW > 0 && o.iconH > 0 && o.iconRGBA.size() == size_t(o.iconW) * o.iconH * 4) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(o.iconRGBA.data()), o.iconW,
                                                           o.iconH, 32, o.iconW * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("window: no OpenGL context: ") + SDL_GetError());
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  PinDriver();
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  gl::SetES(es_);
  gl::ContextCreated();
  Log::Info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + SDL_GetCurrentVideoDriver() +
            ")");
  return true;
}

// Also serves as the cleanup for a half-finished Open, so each handle is tested and then reset,
// and a second call finds nothing to do. presentFn captures this window and is cleared first;
// gl::ContextLost runs while the context still exists.
void Window::Close() {
  if (renderer_) renderer_->presentFn = nullptr;
  onEvent = nullptr;
  renderer_ = nullptr;
  if (context_) {
    gl::ContextLost();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ownsVideo_ = false;
}

void Window::SetSize(int w, int h) {
  if (!window_ || w <= 0 || h <= 0) return;
  if (fullscreen_) SetFullscreen(false);
  SDL_SetWindowSize(window_, w, h);
}

void Window::SetFullscreen(bool on) {
  if (!window_) return;
  // SDL returns 0 on success; after a failure fullscreen_ keeps describing the real state.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

IVec2 Window::position() const {
  int x = 0, y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
  return {x, y};
}

void Window::SetPosition(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

std::vector<Rect> Window::DisplayBounds() {
  std::vector<Rect> out;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return out;
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({float(r.x), float(r.y), float(r.w), float(r.h)});
  }
  return out;
}

IVec2 Window::size() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

IVec2 Window::drawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void Window::AttachRenderer(Renderer* r) {
  // Swapping renderers disarms the old one, so only the attached renderer can swap this window's
  // buffers.
  if (renderer_ && renderer_ != r) renderer_->presentFn = nullptr;
  renderer_ = r;
  if (!r) return;
  IVec2 d = drawableSize();
  if (d.x > 0 && d.y > 0) r->SetFrameSize(d.x, d.y);
  r->presentFn = [this] { Swap(); };
}

void Window::Swap() {
  if (window_ && context_) SDL_GL_SwapWindow(window_);
}

void Window::SyncSize(Runtime& rt) {
  IVec2 s = size();
  if (s.x <= 0 || s.y <= 0) return;
  IVec2 d = drawableSize();
  if (d.x <= 0 || d.y <= 0) d = s;
  // The area is fitted in whole framebuffer pixels and read back in window units.
  float density = float(d.x) / float(s.x);
  Rect px = PlayArea::FitPixels(d);
  area_ = {px.x / density, px.y / density, px.w / density, px.h / density};
  rt.input.screenSize = {area_.w, area_.h};
  rt.input.pixelDensity = density;
  if (renderer_) {
    renderer_->SetFrameSize(int(px.w), int(px.h));
    renderer_->SetPresentLayout(d, {int(px.x), int(px.y)}, backdrop);
  }
}

void Window::PumpEvents(Runtime& rt) {
  if (!window_) return;
  // Comes before the loop because Translate flips y with the screen height stored here.
  SyncSize(rt);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The hook only observes: Translate still gets the event afterwards.
    if (onEvent) onEvent(e);
    Translate(e, rt);
  }
}

namespace {
bool KeyOf(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = Key::Escape;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    case SDLK_SPACE:
      out = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_F11:
      out = Key::F11;
      return true;
    default:
      if (k >= SDLK_a && k <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
        return true;
      }
      if (k >= SDLK_0 && k <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
        return true;
      }
      return false;
  }
}
void Pause(Runtime& rt, bool paused) {
  if (rt.paused() != paused) rt.SetPaused(paused);
}
}  // namespace

void Window::Translate(const SDL_Event& e, Runtime& rt) {
  // Window points (y down) to the play area's (y up, from its bottom-left corner).
  const float winH = float(size().y);
  auto toArea = [&](float x, float y) { return Vec2{x - area_.x, winH - y - area_.y}; };
  auto inArea = [&](Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x < area_.w && p.y < area_.h; };
  switch (e.type) {
    case SDL_QUIT:
      Pause(rt, true);
      rt.Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Pause(rt, true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Pause(rt, false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          rt.input.QueueFocus(false);
          Pause(rt, true);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          Pause(rt, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          rt.input.QueueFocus(true);
          Pause(rt, false);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          Pause(rt, false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Pause(rt, true);
          rt.Quit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another display may have another density
          SyncSize(rt);
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        Vec2 p = toArea(float(e.button.x), float(e.button.y));
        if (!inArea(p)) break;  // the backdrop beside the play area takes no taps
        mouseDown_ = true;
        rt.input.QueuePointerDown(p);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        rt.input.QueuePointerMove(toArea(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseDown_) {
        mouseDown_ = false;
        rt.input.QueuePointerUp(toArea(float(e.button.x), float(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // One finger drives the pointer; others are ignored until it lifts.
      Vec2 p = toArea(e.tfinger.x * float(size().x), e.tfinger.y * winH);
      if (e.type == SDL_FINGERDOWN && fingerId_ < 0 && inArea(p))
        fingerId_ = static_cast<long long>(e.tfinger.fingerId);
      if (static_cast<long long>(e.tfinger.fingerId) != fingerId_) break;
      if (e.type == SDL_FINGERDOWN)
        rt.input.QueuePointerDown(p);
      else if (e.type == SDL_FINGERMOTION)
        rt.input.QueuePointerMove(p);
      else {
        rt.input.QueuePointerUp(p);
        fingerId_ = -1;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k;
      if (e.key.repeat != 0 || !KeyOf(e.key.keysym.sym, k)) break;
      bool down = e.type == SDL_KEYDOWN;
      // Desktop shortcuts (Alt+Tab, Ctrl+Q, ...) are not moves; Ctrl+Z is undo like Z.
      Uint16 mods = e.key.keysym.mod;
      if (down && (mods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) && !(k == Key::Z && (mods & KMOD_CTRL))) break;
      rt.input.QueueKey(k, down);
      break;
    }
    default:
      break;
  }
}

// At 60 fps the period is 16,666,666 ns, counted from the previous frame's mark. The first call,
// or a target of 0 or less, only records the time.
void Window::WaitForNextFrame(int targetFps) {
  unsigned long long now = static_cast<unsigned long long>(double(SDL_GetPerformanceCounter()) * 1e9 /
                                                           double(SDL_GetPerformanceFrequency()));
  if (targetFps > 0 && lastFrameNs_) {
    unsigned long long period = 1000000000ull / unsigned(targetFps);
    unsigned long long due = lastFrameNs_ + period;
    if (due > now) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
      // Recording the due time rather than the actual wake-up keeps oversleep from adding up. A
      // late frame skips this and restarts from the current time, so no burst of short frames
      // follows.
      now = due;
    }
  }
  lastFrameNs_ = now;
}

bool Window::ParseSize(const std::string& s, int& w, int& h) {
  // WxH with both sides whole numbers in 1..16384; anything else (signs,
  // spaces, numbers past int) is refused rather than wrapped.
  auto side = [](const char* b, const char* e, int& out) {
    if (b == e || *b < '0' || *b > '9') return false;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out > 0 && out <= 16384;
  };
  size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  int a = 0, b = 0;
  if (!side(s.data(), s.data() + x, a) || !side(s.data() + x + 1, s.data() + s.size(), b)) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace engine
