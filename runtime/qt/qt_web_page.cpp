/*
 * Lets an optional hook veto a navigation; without a veto, QWebEnginePage's own decision stands.
 */
#include "runtime/qt/qt_web_page.h"

namespace rehearse {

bool QtWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (intercept && intercept(url, isMainFrame)) return false;
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace rehearse
