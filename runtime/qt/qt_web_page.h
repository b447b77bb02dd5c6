#pragma once
// A page that asks before every navigation, so that command URLs never load.
#include <QWebEnginePage>
#include <functional>

namespace rehearse {

class QtWebPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;
  // True when the app takes the URL itself or refuses it, and the page must not load it.
  std::function<bool(const QUrl&, bool isMainFrame)> intercept;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace rehearse
