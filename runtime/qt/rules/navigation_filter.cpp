/*
 * Sorts a URL by its scheme into command, load or drop, and for frames adds a refusal that depends
 * on the page around them. The frame rule starts from the general one and only ever tightens a
 * load.
 */
#include "runtime/qt/rules/navigation_filter.h"

#include <algorithm>
#include <cctype>

#include "engine/web_view.h"

namespace rehearse {

namespace {
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  // tolower needs a non-negative value, hence the unsigned char.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

bool webScheme(const std::string& scheme) {
  static const std::set<std::string> web = {"http", "https", "file", "data", "about", "blob", "javascript"};
  return web.count(scheme) > 0;
}
}  // namespace

Navigation classifyNavigation(const std::string& rawUrl, const std::set<std::string>& schemes,
                              WebViewMessage& message) {
  // Registered schemes compare exactly, as the handlers do.
  if (parseWebViewMessage(rawUrl, message) && schemes.count(message.scheme)) return Navigation::Command;
  // A URL without a colon has an empty scheme and is dropped.
  return webScheme(schemeOf(rawUrl)) ? Navigation::Load : Navigation::Drop;
}

Navigation classifyFrameNavigation(const std::string& rawUrl, const std::set<std::string>& schemes,
                                   WebViewMessage& message, const std::string& pageUrl,
                                   const std::function<bool(std::string_view url)>& isServicePage) {
  Navigation navigation = classifyNavigation(rawUrl, schemes, message);
  if (navigation != Navigation::Load || !isServicePage(pageUrl)) return navigation;
  std::string scheme = schemeOf(rawUrl);
  // Only these schemes fetch a document from elsewhere; about, data, blob and javascript stay
  // allowed inside a service page.
  bool network = scheme == "http" || scheme == "https" || scheme == "file";
  return network && !isServicePage(rawUrl) ? Navigation::Refuse : Navigation::Load;
}

}  // namespace rehearse
