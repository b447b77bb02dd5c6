#pragma once
// Scales one UI element of the portrait canvas to the canvas's width, once, at the first
// portrait layout. `alignment` says what happens to its position:
//   0  the vertical coordinate is scaled, the horizontal one kept (centred elements);
//   1  both coordinates are scaled;
//   2  the element is put at (0, 0) (elements that fill their parent);
//   any other value leaves the position alone.
#include "engine/component.h"
#include "engine/component_type.h"

namespace rehearse {

class Canvas;

class SetRect : public Component {
 public:
  // The canvas of the scene object named "Canvas" when the scene leaves it unset.
  Canvas* canvas = nullptr;
  int alignment = 0;
  bool UIIsSet = false;

  void onStart() override;
  void onGui() override;
  double restsUntil() const override;
  void setUI();

  static void describe(ComponentTable<SetRect>& t);
};

// The elements below `root` that are closed at the first portrait layout (and so hear no GUI
// pass) are laid out with it: a controller that copies a hidden reference, as a list opened
// later does for its rows, then reads it as laid out for the screen.
void layOutClosedElements(Object& root, Canvas* canvas);

}  // namespace rehearse
