#pragma once
// Opening a page over the whole screen, as every panel controller does it. The view takes the
// reference rectangle's frame before it loads, so the page never shows in the frame the
// previous page had.
#include <string>

#include "engine/web_view.h"

namespace rehearse {

class RectTransform;

inline void openFullscreenPage(WebView& view, RectTransform* fullscreenWebviewRefRect,
                               const std::string& url) {
  view.setReferenceRect(fullscreenWebviewRefRect);
  view.updateFrame();
  view.load(url);
}

}  // namespace rehearse
