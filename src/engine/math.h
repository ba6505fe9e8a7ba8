#pragma once
// Vector math for the engine: glm types under short names, and the Euler
// convention of the world (left-handed, y up, +z away from the viewer).
//
// Euler angles are degrees, applied roll (z) first, then pitch (x), then yaw
// (y): R = Ry * Rx * Rz. With the ordinary rotation matrices this gives the
// left-hand rule of our world: Euler(90,0,0) turns +z into -y, Euler(0,90,0)
// turns +z into +x and Euler(0,0,90) turns +x into +y.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

// RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  static Color FromHex(uint32_t rgba);  // 0xRRGGBBAA
  friend bool operator==(const Color&, const Color&) = default;
  Vec4 vec() const { return {r, g, b, a}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

inline Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// Rotation from Euler degrees (x, y, z), composed as Ry * Rx * Rz.
inline Quat Euler(const Vec3& deg) {
  return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
}
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }

// Euler degrees of a rotation, each in [0, 360), the inverse of Euler().
Vec3 ToEuler(const Quat& q);

// A rotation whose +z looks along forward, with +y as close to up as it can.
Quat LookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

inline Vec3 Forward(const Quat& q) { return q * Vec3{0, 0, 1}; }
inline Vec3 Up(const Quat& q) { return q * Vec3{0, 1, 0}; }
inline Vec3 Right(const Quat& q) { return q * Vec3{1, 0, 0}; }

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline bool Approx(float a, float b, float eps = 1e-5f) { return std::abs(a - b) <= eps; }

// A rectangle in 2D: x, y of the bottom-left corner, width, height.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
