#pragma once
// NativeWebView over a QWebEngineView lying over the canvas at its frame rectangle. Command
// URLs are caught before navigation and page events are queued for the engine; the slide
// and fade of show and hide are stepped by the frame driver through tick().
#include <QPointer>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/web_view.h"
#include "runtime/qt/rules/web_view_motion.h"

class QGraphicsOpacityEffect;

namespace rehearse {

class PendingCallbacks;
struct CanvasGeometry;
class QtWebPage;
class QtTlsTrust;

class QtWebView : public NativeWebView {
 public:
  // isServicePage tells the service's pages, whose frames may hold nothing else; the trust
  // decides on certificates the web engine's own store does not know.
  QtWebView(std::string name, QWidget& layer, PendingCallbacks& pending, const CanvasGeometry& geometry,
            const double& clock, std::function<bool(std::string_view url)> isServicePage, const QtTlsTrust& trust);
  ~QtWebView() override;

  const std::string& name() const { return name_; }
  // Moves the view to the pose of its transition at the current time.
  void tick();
  bool moving(double now) const { return motion_.moving(now); }
  // As if the page had navigated to the URL: the page is made to navigate, so a command is
  // caught (or a plain URL loaded) exactly as for a link; the result arrives in a later frame.
  void navigate(const std::string& url);
  QWebEngineView* widget() const { return view_; }

  void setFrame(Rect frame) override;
  void load(const std::string& url) override;
  void reload() override;
  void stopLoading() override;
  std::string url() const override;
  void show(Fade fade, Edge edge, double duration) override;
  void hide(Fade fade, Edge edge, double duration) override;
  bool visible() const override { return motion_.visible(); }
  void addUrlScheme(const std::string& scheme) override { schemes_.insert(scheme); }
  void setHorizontalScrollBarEnabled(bool enabled) override;
  void setVerticalScrollBarEnabled(bool enabled) override;
  // Chromium on a desktop has no overscroll bounce; the setting is kept for the platforms
  // that have one.
  void setBouncesEnabled(bool enabled) override { bounces_ = enabled; }
  void setBackgroundColor(Color color) override;
  // A desktop has no back key; the setting is kept for the platforms that have one.
  void setBackButtonEnabled(bool enabled) override { backButton_ = enabled; }
  void setOpacity(float opacity) override;
  void setUserInteractionEnabled(bool enabled) override;
  void setEvents(WebViewEvents events) override { events_ = std::move(events); }

 private:
  bool intercept(const QUrl& url, bool isMainFrame);
  void applyInteraction();

  std::string name_;
  PendingCallbacks& pending_;
  const CanvasGeometry& geometry_;
  const double& clock_;
  std::function<bool(std::string_view url)> isServicePage_;
  const QtTlsTrust& trust_;
  QPointer<QWebEngineView> view_;
  QtWebPage* page_ = nullptr;
  QGraphicsOpacityEffect* opacityEffect_ = nullptr;
  WebViewMotion motion_;
  Rect frame_{0, 0, 0, 0};
  float opacity_ = 1;
  bool interaction_ = true;
  bool horizontalBar_ = true, verticalBar_ = true, bounces_ = true, backButton_ = true;
  std::set<std::string> schemes_;
  std::string requested_;
  WebViewEvents events_;
  // Queued events check it, so none reaches a view (and its scene object) that has gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rehearse
