/*
 * Turns the press, move and release of a finger into clicks, focus changes, slider values and
 * scrolling. press() stores the serials of what lies under the finger, and move() and release()
 * look them up again, so a control that is gone by then gets no call. A slider takes the whole
 * gesture; elsewhere a long enough movement becomes a scroll and drops the tap. move() and
 * release() are ignored unless a press is under way.
 */
#include "runtime/qt/rules/pointer_router.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/qt/rules/ui_frame.h"

namespace rehearse {

namespace {

ScrollRect* scrollAbove(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    if (auto* s = enabledOn<ScrollRect>(*o)) return s;
  return nullptr;
}

std::uint64_t anySerial(Object* o) {
  return o && !o->components().empty() ? o->components().front()->serial() : 0;
}

Rect rectOf(const Object& object) {
  if (auto* rt = object.getComponent<RectTransform>()) return rt->rect();
  return object.parent() ? rectOf(*object.parent()) : Rect{};
}

}  // namespace

// The nearest level wins; on one object a Button goes before an InputField, and that before a
// Slider.
Component* controlAbove(Object* hit) {
  for (Object* o = hit; o; o = o->parent()) {
    if (auto* b = enabledOn<Button>(*o)) return b;
    if (auto* i = enabledOn<InputField>(*o)) return i;
    if (auto* s = enabledOn<Slider>(*o)) return s;
  }
  return nullptr;
}

Object* PointerRouter::object(std::uint64_t serial) const {
  if (!serial) return nullptr;
  Component* c = runtime_.componentBySerial(serial);
  return c ? &c->object() : nullptr;
}

void PointerRouter::press(Vec2 point, const UiFrame& frame) {
  Object* hit = frame.hit(point);
  Component* control = controlAbove(hit);
  ScrollRect* scroll = scrollAbove(hit);
  down_ = true;
  scrolling_ = false;
  start_ = last_ = point;
  lastHit_ = anySerial(hit);
  control_ = control ? control->serial() : 0;
  lastControl_ = control_;
  scroll_ = scroll ? scroll->serial() : 0;
  // Pressing anywhere but on an input ends the typing in the focused one.
  if (!dynamic_cast<InputField*>(control) && onFocus) onFocus(nullptr);
  if (auto* slider = dynamic_cast<Slider*>(control); slider && slider->interactable) {
    // slide() ignores a slider that is not being dragged, so the drag must begin first.
    slider->beginDrag();
    slide(point);
  }
}

void PointerRouter::slide(Vec2 point) {
  auto* slider = dynamic_cast<Slider*>(runtime_.componentBySerial(control_));
  if (!slider || !slider->dragging()) return;
  Rect r = rectOf(slider->object());
  // With r.x at 100 and a width of 200, a point at 150 gives 0.25, so a slider from 0 to 10 goes
  // to 2.5. A zero width gives the minimum.
  float f = r.width > 0 ? std::clamp((point.x - r.x) / r.width, 0.0f, 1.0f) : 0;
  slider->setValue(slider->minValue + f * (slider->maxValue - slider->minValue));
}

void PointerRouter::move(Vec2 point) {
  if (!down_) return;
  if (dynamic_cast<Slider*>(runtime_.componentBySerial(control_))) {
    slide(point);
    last_ = point;
    return;
  }
  // Measured from the start of the press, so slow steps add up. At a threshold of 10 a move by (6,
  // 8) is exactly 10 and not yet a scroll.
  if (!scrolling_ && std::hypot(point.x - start_.x, point.y - start_.y) > dragThreshold && scroll_)
    scrolling_ = true;
  if (scrolling_) {
    if (auto* scroll = dynamic_cast<ScrollRect*>(runtime_.componentBySerial(scroll_)))
      scroll->scrollBy(point - last_);
  }
  last_ = point;
}

void PointerRouter::release(Vec2 point, const UiFrame& frame) {
  if (!down_) return;
  // Must run before down_ is cleared, as move() returns without it. A last jump can still set the
  // slider or turn the tap into a scroll.
  move(point);
  down_ = false;
  Component* pressed = runtime_.componentBySerial(control_);
  std::uint64_t control = control_;
  control_ = 0;
  if (auto* slider = dynamic_cast<Slider*>(pressed)) {
    slider->endDrag();
    return;
  }
  if (scrolling_ || !pressed) return;
  // A tap counts only when the finger comes up over the control it went down on.
  Component* under = controlAbove(frame.hit(point));
  if (!under || under->serial() != control) return;
  if (auto* button = dynamic_cast<Button*>(pressed)) button->click();
  if (auto* input = dynamic_cast<InputField*>(pressed); input && input->interactable &&
                                                        input->object().activeInHierarchy() && onFocus)
    onFocus(input);
}

void PointerRouter::cancel() {
  if (auto* slider = dynamic_cast<Slider*>(runtime_.componentBySerial(control_))) slider->endDrag();
  down_ = false;
  control_ = 0;
}

void PointerRouter::wheel(Vec2 point, Vec2 delta, const UiFrame& frame) {
  // A delta of (0, 3) scrolls by (0, -3), as a finger drawn down 3 units would.
  if (auto* scroll = scrollAbove(frame.hit(point))) scroll->scrollBy({-delta.x, -delta.y});
}

const Object* PointerRouter::pressedObject() const {
  if (!down_ || scrolling_) return nullptr;
  return object(control_);
}

}  // namespace rehearse
