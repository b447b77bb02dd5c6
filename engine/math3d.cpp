#include "engine/math3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rehearse {
namespace {

constexpr float degrees = 180.0f / std::numbers::pi_v<float>;

Quat axisAngle(Vec3 axis, float angleDegrees) {
  float half = angleDegrees / degrees / 2;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod of a value a hair below 0 gives 360 after the shift.
  return a >= 360.0f ? 0.0f : a;
}

}  // namespace

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 v) { return std::sqrt(dot(v, v)); }
Vec3 scaled(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

Vec3 normalized(Vec3 v) {
  float l = length(v);
  return l > 0 ? v * (1 / l) : Vec3{};
}

// From the sine and the cosine together: acos alone loses the small angles, and facing a
// target must read exactly 0.
float angleBetween(Vec3 a, Vec3 b) {
  if (length(a) < 1e-6f || length(b) < 1e-6f) return 0;
  return std::atan2(length(cross(a, b)), dot(a, b)) * degrees;
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat fromEuler(Vec3 e) {
  return axisAngle({0, 1, 0}, e.y) * axisAngle({1, 0, 0}, e.x) * axisAngle({0, 0, 1}, e.z);
}

Vec3 toEuler(Quat q) {
  // From the rotation matrix of yaw * pitch * roll: m12 = -sin(pitch), and m02, m22 carry
  // cos(pitch) times the yaw's sine and cosine.
  float m02 = 2 * (q.x * q.z + q.w * q.y), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float cosPitch = std::sqrt(m02 * m02 + m22 * m22);
  float pitch = std::atan2(-m12, cosPitch);
  float yaw, roll;
  if (cosPitch > 1e-4f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; all of it is yaw.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m20 = 2 * (q.x * q.z - q.w * q.y);
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  return {wrap360(pitch * degrees), wrap360(yaw * degrees), wrap360(roll * degrees)};
}

Quat inverse(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Vec3 rotate(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = cross(u, v) * 2;
  return v + t * q.w + cross(u, t);
}

bool sameRotation(Quat a, Quat b, float toleranceDegrees) {
  float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(d, 1.0f)) * degrees <= toleranceDegrees;
}

Affine Affine::of(Vec3 position, Quat rotation, Vec3 scale) {
  Affine a;
  Vec3 columns[3] = {rotate(rotation, {scale.x, 0, 0}), rotate(rotation, {0, scale.y, 0}),
                     rotate(rotation, {0, 0, scale.z})};
  for (int c = 0; c < 3; ++c) {
    a.m[0][c] = columns[c].x;
    a.m[1][c] = columns[c].y;
    a.m[2][c] = columns[c].z;
  }
  a.t = position;
  return a;
}

Vec3 Affine::direction(Vec3 d) const {
  return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
          m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

Vec3 Affine::point(Vec3 p) const { return direction(p) + t; }

Affine Affine::inverted() const {
  Affine r;
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  float k = 1 / det;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The cofactor of (j, i), by cyclic indices.
      int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
      r.m[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) * k;
    }
  r.t = r.direction(t) * -1;
  return r;
}

Affine operator*(const Affine& outer, const Affine& inner) {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = outer.m[i][0] * inner.m[0][j] + outer.m[i][1] * inner.m[1][j] + outer.m[i][2] * inner.m[2][j];
  r.t = outer.point(inner.t);
  return r;
}

}  // namespace rehearse
