#pragma once
// A finger on the canvas, routed to the UI nodes as a phone's UI toolkit does: the press
// goes to the topmost node under it and from there to the nearest control above it (button,
// input, slider); a finger that moves beyond a small distance becomes a scroll of the nearest
// scroll view instead, and then no tap happens. Positions are canvas units, y up.
//
// Nodes are remembered by component serial and looked up again when used, so a scene that
// reloads between press and release leaves nothing dangling.
#include <cstdint>
#include <functional>

#include "platform/geometry.h"

namespace rehearse {

class Component;
class InputField;
class Object;
class Runtime;
struct UiFrame;

// The control a press on `hit` goes to: the nearest enabled Button, InputField or Slider on it
// or above it; null when none.
Component* controlAbove(Object* hit);

class PointerRouter {
 public:
  explicit PointerRouter(Runtime& runtime) : runtime_(runtime) {}

  // Called with the input a tap has chosen, or null when a press lands anywhere else.
  std::function<void(InputField*)> onFocus;
  // Movement, in canvas units, before a press counts as a drag.
  float dragThreshold = 10;

  void press(Vec2 point, const UiFrame& frame);
  void move(Vec2 point);
  void release(Vec2 point, const UiFrame& frame);
  void cancel();
  // A mouse wheel over a scroll view; delta in canvas units, positive towards the top.
  void wheel(Vec2 point, Vec2 delta, const UiFrame& frame);

  // The object whose button is held down, for drawing; null when none.
  const Object* pressedObject() const;
  // The topmost node under the last press, and the control it went to.
  Object* lastHit() const { return object(lastHit_); }
  Object* lastControl() const { return object(control_ ? control_ : lastControl_); }

 private:
  Object* object(std::uint64_t serial) const;
  void slide(Vec2 point);

  Runtime& runtime_;
  bool down_ = false;
  bool scrolling_ = false;
  Vec2 start_{}, last_{};
  std::uint64_t control_ = 0;  // serial of the Button, InputField or Slider pressed
  std::uint64_t scroll_ = 0;   // serial of the ScrollRect a drag would move
  std::uint64_t lastHit_ = 0;  // serial of any component of the hit object
  std::uint64_t lastControl_ = 0;
};

}  // namespace rehearse
