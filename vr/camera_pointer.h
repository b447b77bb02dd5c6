#pragma once
// The gaze pointer on the VR camera: a ray along the view finds the object looked at, which
// hears "OnPointerEnter" and "OnPointerExit" as the gaze comes and goes and "OnPointerClick"
// on the viewer's trigger. The cursor sits where the ray ends and grows while it rests on
// an object.
//
// The cursor's look is scene content: an optional reticle under the cursor keeps the size in
// view that it has at the far distance wherever the cursor sits, and an optional fill inside it
// shows how long the gaze has rested, from none while it roams to its full size once the cursor
// has grown to twice its size. Buttons are chosen by the trigger, so the fill says "this is
// what a tap chooses" rather than counting down to a choice.
#include <cstdint>

#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class CameraPointer : public Component {
 public:
  static constexpr float _maxDistance = 5;

  Object* cursor = nullptr;  // a child of this object
  Object* reticle = nullptr;  // a child of the cursor, or none
  Object* fill = nullptr;     // shown while the gaze rests on an object, or none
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
  void showRest();

  float fillScale_ = 1;

  std::uint64_t gazedCollider_ = 0;
};

}  // namespace rehearse
