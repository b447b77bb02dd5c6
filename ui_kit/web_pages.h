#pragma once
// Opening a page over the whole screen, as every panel controller does it. The view takes the
// reference rectangle's frame before it loads, so the page never shows in the frame the
// previous page had.
#include <optional>
#include <string>

#include "core/json.h"
#include "core/url_rules.h"
#include "engine/log.h"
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

// A link of a module's questionnaire or survey table: "pops://rest" and "pop://rest" leave the
// app, as the same words do in page commands; any other link is a page of the service's forms,
// shown full screen with the user's identity. A key the table lacks (or a table that never
// came) opens nothing.
inline void openTableLink(const Json& table, const std::string& field, Browser& browser,
                          WebView* view, RectTransform* fullscreenWebviewRefRect,
                          const Identity& identity) {
  std::string value = table[field].string();
  auto rest = restOf(value);
  if (!rest) {
    log::info("No link for " + field);
    return;
  }
  if (openOutside(browser, value.substr(0, value.find("://")), *rest)) return;
  if (view) openFullscreenPage(*view, fullscreenWebviewRefRect, withIdentity(value, identity));
}

}  // namespace rehearse
