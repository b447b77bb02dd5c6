#pragma once
// The portrait layout is designed for a 1284 x 2788 canvas; the layout steps scale chosen
// elements by the canvas's pixel width over the design width, once, at the first portrait
// layout. Sizes are the rectangles' size deltas, positions their anchored positions.
#include "engine/runtime.h"
#include "engine/ui.h"
#include "platform/device.h"

namespace rehearse {

inline constexpr float designWidth = 1284;
inline constexpr float designHeight = 2788;

inline bool inPortrait(Runtime& runtime) {
  return runtime.platform().device->screenOrientation() == ScreenOrientation::Portrait;
}

// A controller's layout step `setUI` runs once, at the first layout in portrait: a landscape
// start waits for it. Called from the controller's GUI pass; `setUI` sets `UIIsSet`.
template <class Controller>
void setUIAtFirstPortraitLayout(Controller& controller) {
  if (!controller.UIIsSet && inPortrait(controller.runtime())) controller.setUI();
}

// The layout step owed waits for portrait, which only a turn of the phone brings.
template <class Controller>
double layoutRestsUntil(const Controller& controller) {
  return controller.UIIsSet || !inPortrait(controller.runtime()) ? restsForGood : 0;
}

inline float widthFactor(const Canvas& canvas) { return float(canvas.pixelWidth) / designWidth; }
inline float heightFactor(const Canvas& canvas) { return float(canvas.pixelHeight) / designHeight; }

inline void scaleSize(RectTransform& rect, float f) { rect.sizeDelta = rect.sizeDelta * f; }
inline void scaleY(RectTransform& rect, float f) { rect.anchoredPosition.y *= f; }

}  // namespace rehearse
