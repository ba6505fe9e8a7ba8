#include "engine/render/overlay.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cfloat>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include "engine/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
bool g_overlayFrame = false;

// The CJK face for Chinese labels, through fontconfig; false when there is none.
bool FindCjkFont(std::string& path, int& index) {
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  if (!cfg) return false;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK SC:style=Regular"));
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(cfg, pat, &res);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int idx = 0;
    // Fontconfig answers with the closest installed font even when the requested one is absent, so
    // a match counts only if its family name contains CJK. Otherwise path and index stay
    // untouched.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)).find("CJK") != std::string::npos) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      // The string belongs to the match pattern, so it is copied before the pattern is destroyed.
      path = reinterpret_cast<char*>(file);
      index = idx;
      ok = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(cfg);
  return ok;
}
}  // namespace

Overlay::Overlay(Runtime& rt, Window* window, Renderer* renderer)
    : rt_(rt), window_(window), renderer_(renderer) {
  rt.AddSystem(this);
  if (!window || !window->hasGL() || !renderer || !renderer->gl()) return;
  IMGUI_CHECKVERSION();
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini left in the working directory
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  bool ok = ImGui_ImplSDL2_InitForOpenGL(window->sdlWindow(), window->glContext()) &&
            ImGui_ImplOpenGL3_Init(gl::IsES() ? "#version 300 es" : "#version 330 core");
  if (!ok) {
    Log::Error("overlay: Dear ImGui cannot start on this context; the overlay stays off");
    ImGui::DestroyContext(ctx);
    if (prev) ImGui::SetCurrentContext(prev);
    return;
  }
  context_ = ctx;
  ready_ = true;
  window->onEvent = [this](const SDL_Event& e) {
    if (devMode && ready_) {
      ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
  };
  pass_ = renderer->AddPass(kPassOrder, [this](const FrameInfo& f) {
    if (!hasDrawData_) return;
    hasDrawData_ = false;
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    // The frame target is the play area: design pixels onto its pixels.
    ImDrawData* dd = ImGui::GetDrawData();
    dd->DisplayPos = ImVec2(0, 0);
    dd->DisplaySize = ImVec2(designSize_.x, designSize_.y);
    dd->FramebufferScale = ImVec2(f.width / designSize_.x, f.height / designSize_.y);
    ImGui_ImplOpenGL3_RenderDrawData(dd);
  });
}

Overlay::~Overlay() {
  rt_.RemoveSystem(this);
  if (!ready_) return;
  // The pass and the event callback both capture this, so they go before the context does.
  if (renderer_) renderer_->RemovePass(pass_);
  if (window_) window_->onEvent = nullptr;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  if (inFrame_) ImGui::EndFrame();
  // The GL backend deletes its objects here, which needs a living context.
  if (gl::ContextAlive()) ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
  g_overlayFrame = false;
}

bool Overlay::BeginOverlay() {
  if (!ready_ || !devMode || !gl::ContextAlive()) return false;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  if (!fontsBuilt_) {
    // Only when the overlay is first shown: the CJK glyphs take a moment to rasterise.
    fontsBuilt_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->AddFontDefault();
    std::string path;
    int index = 0;
    if (cjkFont && FindCjkFont(path, index)) {
      ImFontConfig fc;
      fc.MergeMode = true;
      fc.FontNo = index;
      fc.OversampleH = 1;
      if (!io.Fonts->AddFontFromFileTTF(path.c_str(), 15.f, &fc,
                                        io.Fonts->GetGlyphRangesChineseSimplifiedCommon()))
        Log::Warn("overlay: cannot load " + path + "; Chinese labels show as boxes");
    }
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The backend speaks of the whole window; the overlay lives in the play
  // area's design pixels, as the canvas does.
  ImGuiIO& io = ImGui::GetIO();
  const Vec2 window{io.DisplaySize.x, io.DisplaySize.y};
  Rect area = window_->playArea();
  if (area.w <= 0 || area.h <= 0) area = {0, 0, window.x, window.y};
  const float scale = area.w > 0 ? area.w / kDesignWidth : 1.f;
  designSize_ = {kDesignWidth, std::max(1.f, area.h / scale)};
  io.DisplaySize = ImVec2(designSize_.x, designSize_.y);
  if (io.MousePos.x > -FLT_MAX / 2 && io.MousePos.y > -FLT_MAX / 2) {
    const Vec2 m = overlay::WindowToDesign({io.MousePos.x, io.MousePos.y}, area, window.y);
    io.MousePos = ImVec2(m.x, m.y);
  }
  // Scripted runs step a fixed clock; the overlay's animations follow it.
  float dt = rt_.time.unscaledDeltaTime;
  ImGui::GetIO().DeltaTime = dt > 0 ? dt : 1.f / 60;
  ImGui::NewFrame();
  inFrame_ = true;
  g_overlayFrame = true;
  return true;
}

void Overlay::EndOverlay() {
  if (!inFrame_) return;
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGui::Render();
  inFrame_ = false;
  g_overlayFrame = false;
  hasDrawData_ = true;
}

namespace overlay {

Vec2 WindowToDesign(Vec2 point, const Rect& playArea, float windowHeight) {
  const float scale = playArea.w > 0 ? playArea.w / Overlay::kDesignWidth : 1.f;
  const float top = windowHeight - (playArea.y + playArea.h);  // the area's top edge, y down
  return {(point.x - playArea.x) / scale, (point.y - top) / scale};
}

// The scale multiplies the current font size: with a 13-unit font, 2 draws at 26.
void Label(Vec2 p, const std::string& text, Color color, float scale) {
  if (!g_overlayFrame) return;
  ImFont* f = ImGui::GetFont();
  ImGui::GetForegroundDrawList()->AddText(f, ImGui::GetFontSize() * scale, ImVec2(p.x, p.y), ToU32(color),
                                          text.c_str());
}

// ImGui takes two corners, so a rect at 10, 20 sized 30 by 40 ends at 40, 60.
void Box(const Rect& r, Color color, bool filled, float rounding) {
  if (!g_overlayFrame) return;
  auto* dl = ImGui::GetForegroundDrawList();
  if (filled)
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), ToU32(color), rounding);
  else
    dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), ToU32(color), rounding);
}

void Line(Vec2 a, Vec2 b, Color color, float thickness) {
  if (!g_overlayFrame) return;
  ImGui::GetForegroundDrawList()->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), ToU32(color), thickness);
}

}  // namespace overlay

}  // namespace engine
