#pragma once
// The platform window: an SDL2 window with an OpenGL 3.3 core context on the
// desktop (OpenGL ES 3.0 on Android), its events turned into the runtime's
// input, pause and quit.
//
// Offscreen (SDL_VIDEODRIVER=offscreen, as tests and screenshots run) the
// same code gets a real context with no display. Headless opens nothing:
// the renderer is then a null renderer.
//
// Events: the left mouse button and touches become pointer events in the
// play area (platform/play_area.h), with y flipped to its bottom-left origin;
// presses outside the play area are dropped. Escape (and Android's back key),
// Enter, Space, the arrows, letters, digits and F11 become keys; with Ctrl,
// Alt or the system key held only Ctrl+Z passes (as Z), so shortcuts of the
// desktop do not play. (The Display turns F11 into full screen.) Losing focus or
// being minimised pauses the app and stops key presses, focus or restoring
// resumes it; closing pauses (so that records are saved) and then asks the
// runtime to quit.
//
// Every frame (and on every size or density change) the window puts the play
// area's size into Input::screenSize, the density into Input::pixelDensity,
// and gives the renderer a frame target of the play area's pixels, presented
// at its place in the window over the backdrop colour.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Runtime;
class Renderer;

struct WindowOptions {
  int width = 450, height = 800;
  bool fullscreen = false;
  bool resizable = true;
  bool headless = false;
  bool vsync = false;
  // An OpenGL ES 3.0 context on the desktop too (Mesa gives one): runs the
  // phone's shader path where the tests are.
  bool gles = false;
  std::string title = "Pastime";
  // The window's icon, RGBA rows top first; none when empty.
  int iconW = 0, iconH = 0;
  std::vector<unsigned char> iconRGBA;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its context and makes the context current. Logs
  // and returns false when SDL or GL cannot be had. Headless: true, nothing opened.
  bool Open(const WindowOptions& o);
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  bool headless() const { return headless_; }
  bool hasGL() const { return context_ != nullptr; }
  bool isES() const { return es_; }

  void SetSize(int w, int h);
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  IVec2 size() const;          // window units (pointer coordinates)
  IVec2 drawableSize() const;  // pixels of the framebuffer
  IVec2 position() const;      // top-left corner on the desktop
  void SetPosition(int x, int y);
  // The play area in window units, origin at the window's bottom-left.
  Rect playArea() const { return area_; }
  // The bounds of every connected display (desktop coordinates, y down).
  static std::vector<Rect> DisplayBounds();
  // Brings the runtime's screen and the renderer's frame in step with the
  // window's size and density at once (PumpEvents does it every frame).
  void Sync(Runtime& rt) { SyncSize(rt); }
  // Colour of the window around the play area.
  Color backdrop{1, 0.973f, 0.933f, 1};

  // Keeps the renderer's frame size in step with the window and lets it
  // present through this window's buffer swap.
  void AttachRenderer(Renderer* r);
  // Drains SDL's queue into the runtime (input, pause, quit). Call before each frame.
  void PumpEvents(Runtime& rt);
  // Every SDL event, before translation (the developer overlay listens).
  std::function<void(const SDL_Event&)> onEvent;
  void Swap();
  // Sleeps so that frames come at most targetFps a second (0: no wait).
  void WaitForNextFrame(int targetFps);

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }

  // "450x800" → 450, 800; false for anything else.
  static bool ParseSize(const std::string& s, int& w, int& h);

 private:
  void Translate(const SDL_Event& e, Runtime& rt);
  void SyncSize(Runtime& rt);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  Renderer* renderer_ = nullptr;
  bool headless_ = false;
  bool es_ = false;
  bool fullscreen_ = false;
  bool ownsVideo_ = false;
  long long fingerId_ = -1;  // the touch that drives the pointer
  bool mouseDown_ = false;
  Rect area_{0, 0, 0, 0};
  unsigned long long lastFrameNs_ = 0;
};

}  // namespace engine
