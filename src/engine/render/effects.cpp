#include "engine/render/effects.h"

#include <cmath>

#include "engine/runtime.h"

namespace engine {

ENGINE_REGISTER(LineRenderer, "LineRenderer") {
  t.Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("material", &LineRenderer::material);
}

ENGINE_REGISTER(TrailRenderer, "TrailRenderer") {
  t.Field("time", &TrailRenderer::time)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("material", &TrailRenderer::material);
}

ENGINE_REGISTER(ParticleSystem, "ParticleSystem") {
  t.Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
      .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Field("material", &ParticleSystem::material)
      .Property("isPlaying", &ParticleSystem::isPlaying)
      .Property("particleCount", &ParticleSystem::particleCount)
      .Handler("Play", &ParticleSystem::Play)
      .Handler("Clear", &ParticleSystem::Clear)
      .Handler("Emit", &ParticleSystem::Emit);
}

const std::shared_ptr<Texture>& ParticleSystem::DefaultTexture() {
  // A soft round dot, so untextured particles read as sparks rather than squares.
  static std::shared_ptr<Texture> tex = [] {
    const int n = 32;
    // Colour stays white throughout, so the particle's own colour shows unchanged; only alpha is
    // shaped.
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Measures from pixel centres, mapped to -1..1, so the dot is symmetric.
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        // Fully opaque out to d = 2/3, then falling to zero at the rim. The next step smooths the
        // ramp: at d = 0.9, a is 0.3 and the stored alpha is 0.216 * 255, or 55.
        float a = Clamp01((1 - d) * 3);
        px[(size_t(y) * n + x) * 4 + 3] = uint8_t(a * a * (3 - 2 * a) * 255);
      }
    auto t = Texture::FromRGBA(n, n, px.data(), "particle");
    t->wrap = Texture::Wrap::Clamp;
    return t;
  }();
  return tex;
}

// ---------------- ribbons ----------------

void BuildRibbon(const std::vector<Vec3>& pts, const std::vector<float>& widths,
                 const std::vector<Color>& colors, Vec3 eye, bool loop, std::vector<EffectVertex>& out) {
  size_t n = pts.size();
  if (n < 2) return;
  // A loop visits the first point again at the end: 4 points give 5 stops, and at(4) wraps to
  // point 0. Widths and colours shorter than that repeat their last entry, but both need at least
  // one.
  size_t count = loop ? n + 1 : n;
  auto at = [&](size_t i) { return pts[i % n]; };
  std::vector<EffectVertex> strip;
  strip.reserve(count * 2);
  float total = 0;
  // The total length comes first so that u follows distance, not point number; uneven spacing then
  // doesn't stretch the texture.
  for (size_t i = 1; i < count; ++i) total += glm::length(at(i) - at(i - 1));
  float run = 0;
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = at(i);
    // In a loop the first and last stops see the same two neighbours, so their tangents agree and
    // the ribbon closes without a crack when their widths match.
    Vec3 prev = i > 0 ? at(i - 1) : (loop ? at(n - 1) : p);
    Vec3 next = i + 1 < count ? at(i + 1) : (loop ? at(1) : p);
    Vec3 tangent = next - prev;
    // Neighbours at the same place give no direction, so the x axis stands in.
    if (glm::length(tangent) < 1e-6f) tangent = Vec3(1, 0, 0);
    Vec3 view = eye - p;
    // Perpendicular to both the line and the view, which turns the flat side to the eye. When the
    // line points straight at the eye the cross product vanishes, and the y axis is used to avoid
    // dividing by zero.
    Vec3 side = glm::cross(tangent, view);
    float l = glm::length(side);
    side = l > 1e-6f ? side / l : Vec3(0, 1, 0);
    if (i > 0) run += glm::length(p - at(i - 1));
    float u = total > 0 ? run / total : 0;
    float w = widths[std::min(i, widths.size() - 1)] * 0.5f;
    Color c = colors[std::min(i, colors.size() - 1)];
    strip.push_back({p + side * w, {u, 0}, c});
    strip.push_back({p - side * w, {u, 1}, c});
  }
  // Each segment joins two pairs of strip vertices as triangles a b c and c b d. Three open points
  // give 2 segments and 12 vertices.
  for (size_t i = 0; i + 1 < count; ++i) {
    const EffectVertex &a = strip[i * 2], &b = strip[i * 2 + 1], &c = strip[i * 2 + 2], &d = strip[i * 2 + 3];
    out.insert(out.end(), {a, b, c, c, b, d});
  }
}

void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i < 0) return;
  // A position past the end grows the list; skipped entries get default values and become part of
  // the line.
  if (i >= int(positions.size())) positions.resize(i + 1);
  positions[i] = p;
}

void LineRenderer::Build(Vec3 eye, std::vector<EffectVertex>& out) const {
  size_t n = positions.size();
  if (n < 2) return;
  std::vector<Vec3> pts(positions);
  if (!useWorldSpace)
    for (Vec3& p : pts) p = transform().TransformPoint(p);
  std::vector<float> widths(n);
  std::vector<Color> colors(n);
  Color tint = material ? material->color : Color{};
  // A loop has one extra stop for the return to the first point, and that stop gets the end width
  // and colour. With 4 looped points t runs 0, 0.25, 0.5, 0.75, 1, so start and end styles meet at
  // the seam.
  size_t count = loop ? n + 1 : n;
  widths.resize(count);
  colors.resize(count);
  for (size_t i = 0; i < count; ++i) {
    float t = count > 1 ? float(i) / float(count - 1) : 0;
    widths[i] = startWidth + (endWidth - startWidth) * t;
    Color c = Lerp(startColor, endColor, t);
    colors[i] = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  }
  BuildRibbon(pts, widths, colors, eye, loop, out);
}

// ---------------- trails ----------------

void TrailRenderer::OnEnable() {
  Register(this);
  // Without this a trail enabled again would stretch from the place where it was disabled.
  points_.clear();
}

void TrailRenderer::LateUpdate() {
  // Points are stored oldest first, so expiry only has to look at the front.
  now_ = runtime()->time.time;
  while (!points_.empty() && now_ - points_.front().t > time) points_.erase(points_.begin());
  // Checked after expiry, so a trail that stops emitting still fades out.
  if (!emitting) return;
  Vec3 p = transform().position();
  if (points_.empty() || glm::length(p - points_.back().p) >= minVertexDistance) points_.push_back({p, now_});
}

void TrailRenderer::Build(Vec3 eye, std::vector<EffectVertex>& out) const {
  if (points_.empty()) return;
  std::vector<Vec3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;
  Color tint = material ? material->color : Color{};
  // Newest first: the head is at the object, start width and colour.
  std::vector<Point> all(points_.rbegin(), points_.rend());
  Vec3 head = transform().position();
  // The object is usually a little past its last stored point, so a temporary head joins the
  // ribbon to it. It is left out when it would coincide with that point and make a segment of no
  // length.
  if (emitting && glm::length(head - all.front().p) > 1e-5f) all.insert(all.begin(), {head, now_});
  for (const Point& p : all) {
    // Age 0 takes the start style and 1 the end style. With time = 2, a point 0.5 s old has age
    // 0.25; a width from 1 to 0 is then 0.75.
    float age = time > 0 ? Clamp01(float(now_ - p.t) / time) : 1;
    pts.push_back(p.p);
    widths.push_back(startWidth + (endWidth - startWidth) * age);
    Color c = Lerp(startColor, endColor, age);
    colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
  }
  BuildRibbon(pts, widths, colors, eye, false, out);
}

// ---------------- particles ----------------

void ParticleSystem::Seed() {
  if (!rng_) rng_ = std::make_unique<std::mt19937>(randomSeed ? uint32_t(randomSeed) : 12345u);
}

void ParticleSystem::Start() {
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
  Seed();
  // Calling Play while already playing leaves the cycle and the bursts alone.
  if (!playing_) {
    cycleTime_ = 0;
    emitAccum_ = 0;
  }
  // Remembered before the flag changes, since it decides whether the opening bursts fire. Simulate
  // can't fire them: it looks for times strictly after the cycle's start.
  bool wasPlaying = playing_;
  playing_ = true;
  // Bursts at time 0 go out at once, so a burst started this frame is visible this frame.
  if (!wasPlaying)
    for (const Vec2& b : bursts)
      if (b.x <= 0) Emit(int(b.y));
}

void ParticleSystem::Stop(bool clear) {
  // Unless cleared, live particles keep moving until they expire.
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  Seed();
  std::uniform_real_distribution<float> u(0, 1);
  Vec3 origin = transform().position();
  Quat rot = transform().rotation();
  float cone = std::clamp(coneAngle, 0.f, 180.f) * kDeg2Rad;
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // Uniform over the spherical cap of the cone.
    float cosT = 1 - u(*rng_) * (1 - std::cos(cone));
    float sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
    float phi = u(*rng_) * 6.2831853f;
    Vec3 dir = rot * Vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
    particles_.push_back(
        {origin, dir * startSpeed, 0, std::max(1e-3f, startLifetime), startSize, startColor});
  }
}

void ParticleSystem::Update() { Simulate(runtime()->time.deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  Vec3 g{0, -9.81f * gravityModifier, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.vel += g * dt;
    p.pos += p.vel * dt;
  }
  // Expired particles go before emission, which frees room under maxParticles. New ones start at
  // age 0 and first move in the next step.
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
  if (!playing_) return;
  float before = cycleTime_;
  cycleTime_ += dt;
  // The window excludes its start and includes its end, so neighbouring steps can't both fire a
  // burst. One at 0.25 fires in the step from 0.2 to 0.3.
  for (const Vec2& b : bursts)
    if (b.x > before && b.x <= cycleTime_) Emit(int(b.y));
  // Fractions carry over between steps. At 10 per second and dt 0.016 each step adds 0.16; the
  // seventh reaches 1.12, emits one and keeps 0.12.
  emitAccum_ += rateOverTime * dt;
  int n = int(emitAccum_);
  emitAccum_ -= float(n);
  Emit(n);
  if (cycleTime_ >= duration) {
    if (looping) {
      // Keeps the overshoot: with duration 5, 5.02 wraps to 0.02. Bursts up to 0.02 must fire
      // here, because the next window starts after that time.
      cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
      for (const Vec2& b : bursts)
        if (b.x <= cycleTime_) Emit(int(b.y));
    } else {
      playing_ = false;
    }
  }
}

void ParticleSystem::Build(Vec3 eye, Vec3 up, std::vector<EffectVertex>& out) const {
  Color tint = material ? material->color : Color{};
  for (const Particle& p : particles_) {
    float t = Clamp01(p.age / p.life);
    // This is half the quad's width. Size 2 shrinking to 0.5 of itself gives 2 * 0.75 * 0.5 = 0.75
    // at mid-life, a quad 1.5 wide.
    float size = p.size * (1 + (sizeOverLifetimeEnd - 1) * t) * 0.5f;
    Color m = Lerp(Color{1, 1, 1, 1}, colorOverLifetimeEnd, t);
    Color c{p.color.r * m.r * tint.r, p.color.g * m.g * tint.g, p.color.b * m.b * tint.b,
            p.color.a * m.a * tint.a};
    Vec3 view = glm::normalize(eye - p.pos);
    Vec3 right = glm::cross(up, view);
    // Seen along the up vector the cross product is close to zero and can't be normalized, so a
    // fixed axis is used.
    if (glm::length(right) < 1e-5f) right = Vec3(1, 0, 0);
    right = glm::normalize(right) * size;
    // Derived again from view and right instead of using up directly, so the quad stays square to
    // the eye when the camera looks from above or below.
    Vec3 u = glm::normalize(glm::cross(view, right)) * size;
    EffectVertex a{p.pos - right - u, {0, 1}, c}, b{p.pos + right - u, {1, 1}, c},
        d{p.pos + right + u, {1, 0}, c}, e{p.pos - right + u, {0, 0}, c};
    // Both triangles share the diagonal a-d. Particles are written in storage order, not sorted by
    // depth.
    out.insert(out.end(), {a, b, d, a, d, e});
  }
}

}  // namespace engine
