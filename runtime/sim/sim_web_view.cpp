/*
 * Lets a test stand in for both the native web view and the page inside it. Calls from the app are
 * stored in public fields, and show and hide are stamped with the time read through the clock
 * pointer. The page methods pass events to whichever callbacks the app has set and skip the unset
 * ones. The host hands ownership of each view to its caller and keeps a plain pointer by name for
 * lookup.
 */
#include "runtime/sim/sim_web_view.h"

#include <algorithm>

#include "engine/web_view.h"

namespace rehearse {

void SimWebView::show(Fade fade, Edge edge, double duration) {
  transitions.push_back({true, fade, edge, duration, *clock_});
  visible_ = true;
}

void SimWebView::hide(Fade fade, Edge edge, double duration) {
  transitions.push_back({false, fade, edge, duration, *clock_});
  visible_ = false;
}

bool SimWebView::sendCommand(const std::string& url) {
  WebViewMessage message;
  if (!parseWebViewMessage(url, message)) return false;
  if (std::find(schemes.begin(), schemes.end(), message.scheme) == schemes.end()) return false;
  if (events_.message) events_.message(message);
  return true;
}

void SimWebView::pageStarted(const std::string& url) {
  url_ = url;
  if (events_.pageStarted) events_.pageStarted(url);
}

void SimWebView::pageFinished(int status, const std::string& url) {
  url_ = url;
  if (events_.pageFinished) events_.pageFinished(status, url);
}

void SimWebView::pageFailed(int code, const std::string& text, const std::string& url) {
  if (events_.pageFailed) events_.pageFailed(code, text, url);
}

namespace {
// Unregisters the view from the host when the app drops it.
class Tracked : public SimWebView {
 public:
  Tracked(std::string name, const double* clock, std::map<std::string, SimWebView*>& registry)
      : SimWebView(name, clock), registry_(registry) {
    registry_[name] = this;
  }
  ~Tracked() override {
    // A newer view of the same name may have taken over the entry; the pointer check keeps the
    // older view's end from removing it.
    auto it = registry_.find(name());
    if (it != registry_.end() && it->second == this) registry_.erase(it);
  }

 private:
  // Belongs to the host, which must therefore outlive its views.
  std::map<std::string, SimWebView*>& registry_;
};
}  // namespace

std::unique_ptr<NativeWebView> SimWebViewHost::create(const std::string& name) {
  return std::make_unique<Tracked>(name, clock_, views_);
}

SimWebView* SimWebViewHost::view(const std::string& name) const {
  auto it = views_.find(name);
  return it == views_.end() ? nullptr : it->second;
}

}  // namespace rehearse
