#pragma once
// Makes the web views of the scene objects as children of the window's web layer and keeps
// a list of the live ones for the frame driver and the automation mode.
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web_view.h"

namespace rehearse {

class PendingCallbacks;
class QtWebView;
class QtTlsTrust;
struct CanvasGeometry;

class QtWebViewHost : public WebViewHost {
 public:
  QtWebViewHost(QWidget& layer, PendingCallbacks& pending, const CanvasGeometry& geometry, const double& clock,
                std::function<bool(std::string_view url)> isServicePage, const QtTlsTrust& trust);
  std::unique_ptr<NativeWebView> create(const std::string& name) override;

  void tick();
  // The live view made for the scene object of this name, or null.
  QtWebView* view(const std::string& name) const;

 private:
  friend class TrackedWebView;
  QWidget& layer_;
  PendingCallbacks& pending_;
  const CanvasGeometry& geometry_;
  const double& clock_;
  std::function<bool(std::string_view url)> isServicePage_;
  const QtTlsTrust& trust_;
  std::vector<QtWebView*> views_;
};

}  // namespace rehearse
