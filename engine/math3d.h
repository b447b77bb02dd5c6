#pragma once
// Rotations and rigid placements for the 3D nodes. The space is the one the VR scenes are
// authored in: x to the right, y up, z forward (left-handed). Euler angles are degrees, read
// as pitch about x (positive looks down), yaw about y (positive turns right) and roll about z,
// applied roll first, then pitch, then yaw; read back they lie in [0, 360).
#include "platform/geometry.h"

namespace rehearse {

float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 v);
// The zero vector stays zero.
Vec3 normalized(Vec3 v);
Vec3 scaled(Vec3 a, Vec3 b);  // component by component
// The angle between two directions in degrees, 0 to 180; 0 when either has no length.
float angleBetween(Vec3 a, Vec3 b);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend Quat operator*(Quat a, Quat b);
  friend bool operator==(Quat, Quat) = default;
};

Quat fromEuler(Vec3 degrees);
Vec3 toEuler(Quat q);
Quat inverse(Quat q);
Vec3 rotate(Quat q, Vec3 v);
// The same rotation: q and -q agree.
bool sameRotation(Quat a, Quat b, float toleranceDegrees = 0.01f);

// A placement: scale, then rotation, then translation; nested placements compose by `*`.
struct Affine {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 t;

  static Affine of(Vec3 position, Quat rotation, Vec3 scale);
  Vec3 point(Vec3 p) const;
  Vec3 direction(Vec3 d) const;
  // Undefined for a placement with a zero scale.
  Affine inverted() const;
  friend Affine operator*(const Affine& outer, const Affine& inner);
};

}  // namespace rehearse
