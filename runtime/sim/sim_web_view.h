#pragma once
// Web views that record what the app asks of them and let a test play the page's part:
// deliver command URLs and page-started, page-finished and page-failed events.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_view.h"

namespace rehearse {

struct WebViewTransition {
  bool show;  // false: hide
  Fade fade;
  Edge edge;
  double duration;
  double time;  // virtual time of the call
};

class SimWebView : public NativeWebView {
 public:
  explicit SimWebView(std::string name, const double* clock) : name_(std::move(name)), clock_(clock) {}

  // What the app did, in order.
  std::vector<Rect> frames;
  std::vector<std::string> loads;
  int reloads = 0;
  int stops = 0;
  std::vector<WebViewTransition> transitions;
  std::vector<std::string> schemes;
  // Settings as last set.
  bool horizontalScrollBar = true, verticalScrollBar = true, bounces = false, backButton = true;
  bool userInteraction = true;
  float opacity = 1;
  Color background{1, 1, 1, 1};
  // Every set-up call by name, in order ("backButton", "horizontalScrollBar", ...).
  std::vector<std::string> setupCalls;

  // The page's part. A command URL is delivered only when its scheme is registered, as a
  // real view would load any other URL instead.
  bool sendCommand(const std::string& url);
  void pageStarted(const std::string& url);
  void pageFinished(int status, const std::string& url);
  void pageFailed(int code, const std::string& text, const std::string& url);
  // Hands the app a message as it stands, unparsed and whatever its scheme: for messages that
  // sendCommand cannot make, such as one whose raw text lacks "://".
  void deliver(const WebViewMessage& message) {
    if (events_.message) events_.message(message);
  }
  // Page as loaded: the current URL becomes `url` without events (for origin checks).
  void setCurrentUrl(const std::string& url) { url_ = url; }

  void setFrame(Rect frame) override { frames.push_back(frame); }
  void load(const std::string& url) override {
    loads.push_back(url);
    url_ = url;
  }
  void reload() override { ++reloads; }
  void stopLoading() override { ++stops; }
  std::string url() const override { return url_; }
  void show(Fade fade, Edge edge, double duration) override;
  void hide(Fade fade, Edge edge, double duration) override;
  bool visible() const override { return visible_; }
  void addUrlScheme(const std::string& scheme) override { schemes.push_back(scheme); }
  void setHorizontalScrollBarEnabled(bool e) override { horizontalScrollBar = e; setupCalls.push_back("horizontalScrollBar"); }
  void setVerticalScrollBarEnabled(bool e) override { verticalScrollBar = e; setupCalls.push_back("verticalScrollBar"); }
  void setBouncesEnabled(bool e) override { bounces = e; setupCalls.push_back("bounces"); }
  void setBackgroundColor(Color c) override { background = c; setupCalls.push_back("backgroundColor"); }
  void setBackButtonEnabled(bool e) override { backButton = e; setupCalls.push_back("backButton"); }
  void setOpacity(float o) override { opacity = o; }
  void setUserInteractionEnabled(bool e) override { userInteraction = e; }
  void setEvents(WebViewEvents events) override { events_ = std::move(events); }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  const double* clock_;
  std::string url_;
  bool visible_ = false;
  WebViewEvents events_;
};

class SimWebViewHost : public WebViewHost {
 public:
  explicit SimWebViewHost(const double* clock) : clock_(clock) {}
  std::unique_ptr<NativeWebView> create(const std::string& name) override;
  // The view made for the scene object of this name; null before it was made or after it
  // was destroyed.
  SimWebView* view(const std::string& name) const;

 private:
  const double* clock_;
  std::map<std::string, SimWebView*> views_;
};

}  // namespace rehearse
