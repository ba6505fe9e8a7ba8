#pragma once
// Camera-facing ribbons and particles: line renderers, trails and CPU
// particle systems. They are drawn after the scene's transparent meshes,
// unlit, with alpha blending (or their material's blend and texture).
#include <memory>
#include <random>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/components.h"
#include "engine/render/material.h"

namespace engine {

// A vertex of camera-facing geometry, built on the CPU each frame.
struct EffectVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

// Appends a ribbon through points (world space) facing the eye.
// width and colour are interpolated from start to end along the points.
void BuildRibbon(const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, Vec3 eye, bool loop, std::vector<EffectVertex>& out);

class LineRenderer : public Component, public Registered<LineRenderer> {
  ENGINE_TYPE(LineRenderer)
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: positions are in this object's space
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  AssetRef<Material> material;  // optional: texture, blend and a tint

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPosition(int i, Vec3 p);
  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(Color c) { startColor = endColor = c; }

  void Build(Vec3 eye, std::vector<EffectVertex>& out) const;

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  ~LineRenderer() override { Unregister(this); }
};

// Leaves a fading ribbon behind a moving object.
class TrailRenderer : public Component, public Registered<TrailRenderer> {
  ENGINE_TYPE(TrailRenderer)
 public:
  float time = 1;  // seconds a point lives
  float minVertexDistance = 0.05f;
  bool emitting = true;
  float startWidth = 0.2f, endWidth = 0;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  AssetRef<Material> material;

  void Clear() { points_.clear(); }
  int pointCount() const { return static_cast<int>(points_.size()); }

  void Build(Vec3 eye, std::vector<EffectVertex>& out) const;

  void OnEnable() override;
  void OnDisable() override { Unregister(this); }
  void LateUpdate() override;
  ~TrailRenderer() override { Unregister(this); }

 private:
  struct Point {
    Vec3 p;
    double t;
  };
  std::vector<Point> points_;
  double now_ = 0;
};

// CPU particles: emitted by rate and bursts from a cone around the object's
// forward, moving under gravity, growing or shrinking and fading over their life.
class ParticleSystem : public Component, public Registered<ParticleSystem> {
  ENGINE_TYPE(ParticleSystem)
 public:
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;  // plays from Start
  float startLifetime = 1;
  float startSpeed = 5;
  float startSize = 0.2f;
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;  // times 9.81 m/s² downwards
  float rateOverTime = 10;    // particles a second while playing
  std::vector<Vec2> bursts;   // (time in the cycle, count)
  int maxParticles = 1000;
  float coneAngle = 25;                    // degrees off forward; 180 emits in every direction
  float sizeOverLifetimeEnd = 1;           // size multiplier at the end of a life
  Color colorOverLifetimeEnd{1, 1, 1, 0};  // colour multiplier at the end of a life
  int randomSeed = 0;                      // 0: a fixed default seed (runs repeat)
  AssetRef<Material> material;             // none: a soft white dot tinted by the colours
  static const std::shared_ptr<Texture>& DefaultTexture();

  void Play();
  // Stops emitting; live particles finish their life unless clear is set.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Advances the simulation (Update calls it with the frame's delta).
  void Simulate(float dt);

  struct Particle {
    Vec3 pos, vel;
    float age, life, size;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  void Build(Vec3 eye, Vec3 up, std::vector<EffectVertex>& out) const;

  void Start() override;
  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(this); }
  void Update() override;
  ~ParticleSystem() override { Unregister(this); }

 private:
  void Seed();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitAccum_ = 0;
  // Made at the first emission: most systems of a board never emit, and the
  // generator's state is 5 KB.
  std::unique_ptr<std::mt19937> rng_;
};

}  // namespace engine
