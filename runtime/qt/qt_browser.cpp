#include "runtime/qt/qt_browser.h"

#include <QDesktopServices>
#include <QUrl>

#include "engine/log.h"

namespace rehearse {

void QtBrowser::openURL(const std::string& url) {
  // The URL itself is not logged: page links carry the session token.
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) log::error("no browser could open a link");
}

}  // namespace rehearse
