#pragma once
// When the window paints: only when what it would draw differs from what it drew last. A
// paint depends on nothing but the draw items of the UI walk (the canvas size reaches them
// through the layout; a resize or an expose is painted by the toolkit on its own), so the
// last painted items are kept and compared whole. Moving panels, fades, a blinking node, a
// pressed button, typed text and each new video frame change an item; a still screen
// changes none, and costs no paint.
//
// Textures compare by identity. That is exact because a picture never changes in place (a
// new video frame is a new texture) and the kept items hold the textures they drew, so no
// new picture can take the address of one that is on the screen.
#include <optional>
#include <vector>

#include "runtime/qt/rules/ui_frame.h"

namespace rehearse {

class RepaintRule {
 public:
  bool needed(const UiFrame& next) const { return !painted_ || *painted_ != next.items; }
  void painted(UiFrame frame) { painted_ = std::move(frame.items); }

 private:
  std::optional<std::vector<UiDrawItem>> painted_;
};

}  // namespace rehearse
