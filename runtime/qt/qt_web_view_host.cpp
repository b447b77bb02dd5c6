#include "runtime/qt/qt_web_view_host.h"

#include <algorithm>

#include "runtime/qt/qt_web_view.h"

namespace rehearse {

// Leaves the host's list when the scene drops the view.
class TrackedWebView : public QtWebView {
 public:
  TrackedWebView(const std::string& name, QtWebViewHost& host)
      : QtWebView(name, host.layer_, host.pending_, host.geometry_, host.clock_, host.isServicePage_, host.trust_), host_(host) {
    host_.views_.push_back(this);
  }
  ~TrackedWebView() override { std::erase(host_.views_, this); }

 private:
  QtWebViewHost& host_;
};

QtWebViewHost::QtWebViewHost(QWidget& layer, PendingCallbacks& pending, const CanvasGeometry& geometry,
                             const double& clock, std::function<bool(std::string_view url)> isServicePage,
                             const QtTlsTrust& trust)
    : layer_(layer), pending_(pending), geometry_(geometry), clock_(clock), isServicePage_(std::move(isServicePage)),
      trust_(trust) {}

std::unique_ptr<NativeWebView> QtWebViewHost::create(const std::string& name) {
  return std::make_unique<TrackedWebView>(name, *this);
}

void QtWebViewHost::tick() {
  for (auto* view : views_) view->tick();
}

QtWebView* QtWebViewHost::view(const std::string& name) const {
  // The newest first: after a scene reload the old view may not have gone yet.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if ((*it)->name() == name) return *it;
  return nullptr;
}

}  // namespace rehearse
