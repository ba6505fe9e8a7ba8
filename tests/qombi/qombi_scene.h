#pragma once
// A bare runtime with physics, tweens and the built-in content for the
// rescue game's tests: the QOMBI layers and matrix set, the log capture
// cleared, frames stepped at the fixed physics step.
#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "qombi/layers.h"

struct QombiScene : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  void SetUp() override {
    engine::Log::ClearCapture();
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
    qombi::PhySetting::ResetLayers([] {});
  }
  void TearDown() override { rt.Shutdown(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(engine::Time::kFixedStep);
  }
};
