#pragma once
// Draws the 3D scene of a frame: the shadow map, then every camera.
// Internal to the renderer.
#include "engine/math.h"

namespace engine {

class Runtime;
struct RenderStats;

class SceneDraw {
 public:
  struct Settings {
    Color ambient;
    int shadowMapSize;
    float shadowDistance;
    int width, height;
    bool gl;
  };
  SceneDraw();
  ~SceneDraw();
  SceneDraw(const SceneDraw&) = delete;
  SceneDraw& operator=(const SceneDraw&) = delete;
  void Draw(Runtime& rt, const Settings& s, RenderStats& stats);
  void ReleaseGpu();

  struct Gpu;
  struct Scratch;

 private:
  Gpu* gpu_ = nullptr;
  Scratch* scratch_;
};

}  // namespace engine
