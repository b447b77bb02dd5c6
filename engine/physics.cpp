#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/math3d.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"

namespace rehearse {

void BoxCollider::describe(ComponentTable<BoxCollider>& t) {
  t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

namespace {

// The ray's parameter where it enters the box, by the slab method in the box's own space.
// The ray's direction is carried over unnormalised, so the parameter stays a world distance.
std::optional<float> entry(const BoxCollider& box, Vec3 origin, Vec3 direction, float maxDistance) {
  Affine toBox = localToWorld(box.object()).inverted();
  Vec3 o = toBox.point(origin) - box.center;
  Vec3 d = toBox.direction(direction);
  float near = 0, far = maxDistance;
  const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
  const float half[3] = {std::abs(box.size.x) / 2, std::abs(box.size.y) / 2, std::abs(box.size.z) / 2};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(dc[axis]) < 1e-9f) {
      if (std::abs(oc[axis]) > half[axis]) return std::nullopt;
      continue;
    }
    float t1 = (-half[axis] - oc[axis]) / dc[axis], t2 = (half[axis] - oc[axis]) / dc[axis];
    near = std::max(near, std::min(t1, t2));
    far = std::min(far, std::max(t1, t2));
    if (near > far) return std::nullopt;
  }
  return near;
}

}  // namespace

std::optional<RayHit> raycast(const Runtime& runtime, Vec3 origin, Vec3 direction, float maxDistance) {
  Vec3 unit = normalized(direction);
  if (length(unit) == 0) return std::nullopt;
  std::optional<RayHit> nearest;
  for (BoxCollider* box : runtime.openComponentsOf<BoxCollider>()) {
    auto t = entry(*box, origin, unit, maxDistance);
    if (t && (!nearest || *t < nearest->distance)) nearest = RayHit{&box->object(), box->serial(), *t, origin + unit * *t};
  }
  return nearest;
}

}  // namespace rehearse
