#include "engine/render/scene_draw.h"

#include "engine/render/renderer.h"

namespace engine {
struct SceneDraw::Gpu {};
SceneDraw::SceneDraw() = default;
SceneDraw::~SceneDraw() { delete gpu_; }
void SceneDraw::ReleaseGpu() {}
void SceneDraw::Draw(Runtime& rt, const Settings& s, RenderStats& stats) {}
}  // namespace engine
