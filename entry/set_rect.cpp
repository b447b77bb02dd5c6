/*
 * Scales one element by the canvas width factor, once, with alignment deciding what becomes of its
 * position. Elements lay themselves out from onGui; layOutClosedElements does it for those
 * inactive at that moment.
 */
#include "entry/set_rect.h"

#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/layout_scale.h"

namespace rehearse {

void SetRect::onStart() {
  if (canvas) return;
  if (Object* named = runtime().findObject("Canvas")) canvas = named->getComponent<Canvas>();
}

void SetRect::onGui() {
  setUIAtFirstPortraitLayout(*this);
}

double SetRect::restsUntil() const { return layoutRestsUntil(*this); }

void SetRect::setUI() {
  auto* rect = getComponent<RectTransform>();
  if (canvas && rect) {
    float f = widthFactor(*canvas);
    scaleSize(*rect, f);
    switch (alignment) {
      case 0: scaleY(*rect, f); break;
      // With f = 1.5, {100, 40} becomes {150, 60}; a second run would make it {225, 90}, so
      // callers must respect UIIsSet.
      case 1: rect->anchoredPosition = rect->anchoredPosition * f; break;
      case 2: rect->anchoredPosition = {0, 0}; break;
      default: break;
    }
  }
  UIIsSet = true;
}

void layOutClosedElements(Object& root, Canvas* canvas) {
  // Comes before the checks, so an element that is itself skipped still has its subtree visited.
  for (auto& child : root.children()) layOutClosedElements(*child, canvas);
  auto* element = root.getComponent<SetRect>();
  if (!element || element->UIIsSet || root.activeInHierarchy()) return;
  if (!element->canvas) element->canvas = canvas;
  element->setUI();
}

void SetRect::describe(ComponentTable<SetRect>& t) {
  t.optionalField("canvas", &SetRect::canvas).field("alignment", &SetRect::alignment).field("UIIsSet", &SetRect::UIIsSet);
}

}  // namespace rehearse
