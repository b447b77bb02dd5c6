#pragma once
// Box colliders and a ray cast against them: what the gaze pointer looks at.
#include <cstdint>
#include <optional>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/geometry.h"

namespace rehearse {

class Runtime;

// A box in its object's space (scaled, turned and placed with it).
class BoxCollider : public Component {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  static void describe(ComponentTable<BoxCollider>& t);
};

struct RayHit {
  Object* object = nullptr;
  // The collider's serial: holders across frames look the object up again by it.
  std::uint64_t collider = 0;
  float distance = 0;  // along the ray, in world units
  Vec3 point;
};

// The nearest open collider that the ray meets within maxDistance, or none. A ray that starts
// inside a box hits it at distance 0.
std::optional<RayHit> raycast(const Runtime& runtime, Vec3 origin, Vec3 direction, float maxDistance);

}  // namespace rehearse
