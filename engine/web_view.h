#pragma once
// The scene's handle on an in-app web view. The native view is made on first use, so a
// controller that sets the view up in its own start step finds it ready whatever the order
// in which components start. Events fan out to every handler connected.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "platform/web_view.h"

namespace rehearse {

class RectTransform;

class WebView : public Component {
 public:
  // The rectangle of the UI whose frame the view takes at the next updateFrame.
  RectTransform* referenceRectTransform = nullptr;

  void setReferenceRect(RectTransform* rect) { referenceRectTransform = rect; }
  void updateFrame();
  void load(const std::string& url);
  void reload();
  void stopLoading();
  std::string url();
  void show(Fade fade, Edge edge, double duration);
  void hide(Fade fade, Edge edge, double duration);
  bool visible();
  // Shows and hides asked for so far: who set the view aside for a moment can tell whether
  // anyone has moved it since.
  int transitions() const { return transitions_; }
  // A panel of the canvas over the page, which the native view would cover: while any panel
  // holds it, the page keeps out of sight. A show asked for meanwhile (a page that finished
  // loading) happens at the last release, as does the page's return if it was up; a hide
  // meanwhile keeps it hidden.
  void holdAside();
  void releaseAside();
  void addUrlScheme(const std::string& scheme);
  void setHorizontalScrollBarEnabled(bool enabled);
  void setVerticalScrollBarEnabled(bool enabled);
  void setBouncesEnabled(bool enabled);
  void setBackgroundColor(Color color);
  void setBackButtonEnabled(bool enabled);
  void setOpacity(float opacity);
  void setUserInteractionEnabled(bool enabled);

  Signal<const WebViewMessage&> messageReceived;
  Signal<const std::string&> pageStarted;
  Signal<int, const std::string&> pageFinished;
  Signal<int, const std::string&, const std::string&> pageFailed;

  NativeWebView& native();
  void onDestroy() override;
  static void describe(ComponentTable<WebView>& t);

 private:
  struct Show {
    Fade fade;
    Edge edge;
    double duration;
  };
  std::unique_ptr<NativeWebView> native_;
  int transitions_ = 0;
  int asideHolds_ = 0;
  std::optional<Show> owedShow_;  // at the last release
};

// Splits a command URL as pages send it: "close://menu?x=1" has scheme "close", path "menu"
// and the argument x = "1". Text without "://" is not a command.
bool parseWebViewMessage(const std::string& url, WebViewMessage& out);

}  // namespace rehearse
