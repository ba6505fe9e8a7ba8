/*
 * Creates the scene's objects straight through the runtime. RegisterRenderDemo files
 * BuildRenderDemo under a scene name, and loading that name runs it. The board pieces and the
 * pillar go through AddMesh, while the floor is set up by hand. The constants in RenderDemo are
 * read by the builder and by the pixel tests, which work out the expected shadow place and colours
 * from them.
 */
#pragma once
// The rendering demo scene: a lit, shadowed board of cubes and spheres on a
// floor, a pillar whose shadow falls on open floor, a line across the board
// and a particle burst. Built in code; registered as the scene "render_demo".
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"

namespace demo {

struct RenderDemo {
  static constexpr engine::Color kSky{0.55f, 0.78f, 0.95f, 1};
  static constexpr engine::Color kFloor{0.85f, 0.82f, 0.75f, 1};
  // The pillar stands here; its top casts onto the floor along the light.
  static constexpr engine::Vec3 kPillar{2.5f, 0, 2.5f};
  // Used as the cube's y scale and, halved, as the height of its centre: 2 / 2 = 1 puts the base
  // at y = 0.
  static constexpr float kPillarHeight = 2.f;
};

// pos and scale are local, so they are relative to parent when one is given. The colour goes to
// the renderer's own material copy and leaves other objects alone.
inline engine::GameObject* AddMesh(engine::Runtime& rt, const char* name, const char* mesh, engine::Vec3 pos,
                                   engine::Vec3 scale, engine::Color color,
                                   engine::Transform* parent = nullptr) {
  auto* o = rt.CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Builtin(mesh);
  o->AddComponent<engine::MeshRenderer>()->material()->color = color;
  return o;
}

inline bool BuildRenderDemo(engine::Runtime& rt) {
  using namespace engine;
  auto* cam = rt.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 9, -11});
  cam->transform().SetEulerAngles({35, 0, 0});
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 50;
  c->backgroundColor = RenderDemo::kSky;

  auto* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -35, 0});
  auto* l = sun->AddComponent<Light>();
  l->intensity = 0.85f;
  l->shadowStrength = 0.85f;

  auto* floor = rt.CreateObject("Floor");
  // The builtin plane is 10 units wide, so this floor is 20 by 20.
  floor->transform().SetLocalScale({2, 1, 2});
  floor->AddComponent<MeshFilter>()->mesh = Mesh::Builtin("plane");
  floor->AddComponent<MeshRenderer>()->material()->color = RenderDemo::kFloor;

  auto* board = rt.CreateObject("Board");
  const Color palette[4] = {
      {0.95f, 0.35f, 0.3f}, {0.3f, 0.7f, 0.95f}, {0.98f, 0.8f, 0.25f}, {0.45f, 0.85f, 0.45f}};
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x) {
      bool sphere = (x + z) % 2;
      // x runs from -2.3 to 1.3 and z from -3 to 0.6. At y 0.4, half the 0.8 scale, pieces rest on
      // the floor.
      Vec3 p{-2.3f + x * 1.2f, 0.4f, -3.f + z * 1.2f};
      AddMesh(rt, sphere ? "Ball" : "Block", sphere ? "sphere" : "roundedbox", p, Vec3(0.8f),
              palette[(x + 2 * z) % 4], &board->transform());
    }
  auto* pillar =
      AddMesh(rt, "Pillar", "cube", RenderDemo::kPillar + Vec3(0, RenderDemo::kPillarHeight / 2, 0),
              {0.6f, RenderDemo::kPillarHeight, 0.6f}, {0.9f, 0.9f, 0.95f});
  (void)pillar;

  auto* line = rt.CreateObject("Line");
  auto* lr = line->AddComponent<LineRenderer>();
  lr->positions = {{-4, 0.05f, -4}, {0, 0.05f, -4.5f}, {4, 0.05f, -4}};
  lr->SetWidth(0.12f);
  lr->startColor = {1, 0.2f, 0.6f, 1};
  lr->endColor = {0.2f, 0.4f, 1, 0.8f};

  auto* fx = rt.CreateObject("Burst");
  fx->transform().SetPosition({-1.5f, 1.5f, 2.5f});
  fx->transform().SetEulerAngles({-90, 0, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  // No steady emission: the burst at time 0 supplies all 60 particles.
  ps->rateOverTime = 0;
  ps->bursts = {{0, 60}};
  ps->looping = false;
  ps->startSpeed = 2.5f;
  ps->coneAngle = 60;
  ps->startSize = 0.25f;
  ps->startLifetime = 2;
  ps->gravityModifier = 0.2f;
  ps->startColor = {1, 0.85f, 0.2f, 1};
  return true;
}

inline void RegisterRenderDemo(engine::Runtime& rt) { rt.RegisterScene("render_demo", BuildRenderDemo); }

}  // namespace demo
