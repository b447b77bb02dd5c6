#pragma once
// Opening a page over the whole screen, as every panel controller does it. The view takes the
// reference rectangle's frame before it loads, so the page never shows in the frame the
// previous page had.
#include <optional>
#include <string>

#include "engine/web_view.h"
#include "platform/browser.h"

namespace rehearse {

class RectTransform;

inline void openFullscreenPage(WebView& view, RectTransform* fullscreenWebviewRefRect,
                               const std::string& url) {
  view.setReferenceRect(fullscreenWebviewRefRect);
  view.updateFrame();
  view.load(url);
}

// The target of a link or command without its scheme: the text between the first and the second
// "://". Nothing when there is no "://" at all.
inline std::optional<std::string> restOf(const std::string& link) {
  auto first = link.find("://");
  if (first == std::string::npos) return std::nullopt;
  auto from = first + 3;
  auto second = link.find("://", from);
  return link.substr(from, second == std::string::npos ? std::string::npos : second - from);
}

// "pops" and "pop" send their target to the system browser over https and http; any other
// scheme is not theirs (false).
inline bool openOutside(Browser& browser, const std::string& scheme, const std::string& rest) {
  if (scheme != "pop" && scheme != "pops") return false;
  browser.openURL((scheme == "pop" ? "http://" : "https://") + rest);
  return true;
}

}  // namespace rehearse
