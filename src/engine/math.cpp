#include "engine/math.h"

#include <cmath>

namespace engine {

Color Color::FromHex(uint32_t rgba) {
  return {((rgba >> 24) & 0xff) / 255.f, ((rgba >> 16) & 0xff) / 255.f, ((rgba >> 8) & 0xff) / 255.f,
          (rgba & 0xff) / 255.f};
}

static float Wrap360(float deg) {
  float d = std::fmod(deg, 360.f);
  if (d < 0) d += 360.f;
  if (d >= 360.f - 1e-4f) d = 0;
  return d;
}

Vec3 ToEuler(const Quat& q) {
  // With R = Ry * Rx * Rz the matrix entry m[2][1] (row 1 of column 2, the y
  // of the rotated +z) is -sin(x).
  Mat4 m = glm::mat4_cast(glm::normalize(q));
  float sx = -m[2][1];
  sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = glm::length(forward) < 1e-6f ? Vec3{0, 0, 1} : glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0, 0, 1} == f || Vec3{0, 0, -1} == f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
