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
    int width, height;
    bool gl;
  };
  SceneDraw();
  ~SceneDraw();
  void Draw(Runtime& rt, const Settings& s, RenderStats& stats);
  void ReleaseGpu();

  struct Gpu;

 private:
  Gpu* gpu_ = nullptr;
};

}  // namespace engine
