#pragma once
// The engine a game's scene runs on outside the app (scene tests, benchmarks):
// a runtime with the systems the games' components call — tweens, animation,
// audio switched off, assets, physics, a null renderer and the UI. The
// resource roots and the store are the caller's (support/scene_world.h sets
// them up for a test).
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace test_support {

struct EngineWorld {
  // The scene goes first, while the systems its components call are alive.
  ~EngineWorld() { rt.Shutdown(); }
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::AnimationSystem animation{rt};
  engine::AudioSystem audio{rt, false};
  engine::Assets assets{rt};
  engine::PhysicsSystem physics{rt};
  engine::Renderer renderer{rt, false};
  engine::UiSystem ui{rt};
};

}  // namespace test_support
