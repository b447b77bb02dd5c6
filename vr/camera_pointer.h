#pragma once
// The gaze pointer on the VR camera: a ray along the view finds the object looked at, which
// hears "OnPointerEnter" and "OnPointerExit" as the gaze comes and goes and "OnPointerClick"
// on the viewer's trigger. The cursor sits where the ray ends and grows while it rests on
// an object.
#include <cstdint>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class CameraPointer : public Component {
 public:
  static constexpr float _maxDistance = 5;

  Object* cursor = nullptr;  // a child of this object
  float cursorOriginalScale = 1;
  bool hittingObject = false;

  // _gazedAtObject: null when nothing is looked at, or when it has gone since.
  Object* gazedAtObject() const;

  void onStart() override;
  void onUpdate() override;
  static void describe(ComponentTable<CameraPointer>& t);

 private:
  void gazeAt(Object* object, std::uint64_t collider, float distance);
  void placeCursor(float distance);
  void sizeCursor();

  std::uint64_t gazedCollider_ = 0;
};

}  // namespace rehearse
