#include "runtime/qt/qt_web_view.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

#include "core/redaction.h"
#include "engine/log.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/rules/navigation_filter.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_tls_trust.h"
#include "runtime/qt/qt_web_page.h"

namespace rehearse {

QtWebView::QtWebView(std::string name, QWidget& layer, PendingCallbacks& pending, const CanvasGeometry& geometry,
                     const double& clock, std::function<bool(std::string_view url)> isServicePage,
                     const QtTlsTrust& trust)
    : name_(std::move(name)), pending_(pending), geometry_(geometry), clock_(clock),
      isServicePage_(std::move(isServicePage)), trust_(trust) {
  view_ = new QWebEngineView(&layer);
  page_ = new QtWebPage(view_);
  view_->setPage(page_);
  view_->hide();
  // Without this policy a script's navigation to an unknown scheme is refused before the
  // page is asked, and commands sent by script would be lost.
  page_->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  page_->intercept = [this](const QUrl& url, bool isMainFrame) { return intercept(url, isMainFrame); };
  // Chromium refused the certificate with its own CAs; it is taken only when the chain verifies
  // in full against the system's CAs and the extra ones.
  QObject::connect(page_, &QWebEnginePage::certificateError, view_, [this](QWebEngineCertificateError error) {
    QString host = error.url().host();
    if (trust_.hasExtraCas() && error.isOverridable() && trust_.verifies(error.certificateChain(), host)) {
      error.acceptCertificate();
      return;
    }
    log::info("web view " + name_ + ": the certificate of " + host.toStdString() + " is refused: " +
              error.description().toStdString());
    error.rejectCertificate();
  });
  opacityEffect_ = new QGraphicsOpacityEffect(view_);
  opacityEffect_->setOpacity(1);
  opacityEffect_->setEnabled(false);
  view_->setGraphicsEffect(opacityEffect_);

  std::weak_ptr<int> alive = alive_;
  QObject::connect(page_, &QWebEnginePage::loadingChanged, view_, [this, alive](const QWebEngineLoadingInfo& info) {
    std::string url = info.url().toString(QUrl::FullyEncoded).toStdString();
    // Chromium announces a load before it asks whether to navigate; a command URL it is then
    // refused never was a page, and a page-started event for it would leave the app waiting
    // for a page that never finishes.
    WebViewMessage unused;
    if (classifyNavigation(url, schemes_, unused) != Navigation::Load) return;
    auto deliver = [this, alive](auto call) {
      pending_.post([alive, call] {
        if (!alive.expired()) call();
      });
    };
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        deliver([this, url] {
          if (events_.pageStarted) events_.pageStarted(url);
        });
        break;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        // Qt 6.4 does not report the status of a page that loaded; it was a 2xx.
        deliver([this, url] {
          if (events_.pageFinished) events_.pageFinished(200, url);
        });
        applyInteraction();
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
          // The server answered, with an error status: the page did finish.
          int status = info.errorCode();
          deliver([this, status, url] {
            if (events_.pageFinished) events_.pageFinished(status, url);
          });
        } else {
          int code = info.errorCode();
          std::string text = info.errorString().toStdString();
          deliver([this, code, text, url] {
            if (events_.pageFailed) events_.pageFailed(code, text, url);
          });
        }
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A load replaced by another one; the new load reports its own events.
        break;
    }
  });
}

QtWebView::~QtWebView() { delete view_.data(); }

bool QtWebView::intercept(const QUrl& url, bool isMainFrame) {
  WebViewMessage message;
  std::string raw = url.toString(QUrl::FullyEncoded).toStdString();
  std::string page = page_->url().toString(QUrl::FullyEncoded).toStdString();
  Navigation navigation = isMainFrame ? classifyNavigation(raw, schemes_, message)
                                      : classifyFrameNavigation(raw, schemes_, message, page, isServicePage_);
  switch (navigation) {
    case Navigation::Load: return false;
    case Navigation::Command: {
      std::weak_ptr<int> alive = alive_;
      pending_.post([this, alive, message] {
        if (!alive.expired() && events_.message) events_.message(message);
      });
      return true;
    }
    case Navigation::Drop:
      log::info("web view " + name_ + ": not opening a link of the unregistered scheme " + message.scheme);
      return true;
    case Navigation::Refuse:
      log::info("web view " + name_ + ": not loading " + redactCredentials(raw) + " in a frame of " +
                redactCredentials(page) + ": a page of the service holds only the service's pages");
      return true;
  }
  return true;
}

void QtWebView::navigate(const std::string& url) {
  if (page_->url().isEmpty()) {
    // No page to navigate from: the same decision the page would have met.
    if (!intercept(QUrl(QString::fromStdString(url)), true)) load(url);
    return;
  }
  // The page itself navigates, so the URL takes the road of a link a page script follows.
  QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(url)}).toJson(QJsonDocument::Compact));
  page_->runJavaScript("window.location.href = " + quoted.mid(1, quoted.size() - 2) + ";");
}

void QtWebView::setFrame(Rect frame) {
  frame_ = frame;
  tick();
}

void QtWebView::load(const std::string& url) {
  requested_ = url;
  view_->load(QUrl(QString::fromStdString(url)));
}

void QtWebView::reload() { view_->reload(); }
void QtWebView::stopLoading() { view_->stop(); }

std::string QtWebView::url() const {
  QUrl current = page_->url();
  return current.isEmpty() ? requested_ : current.toString(QUrl::FullyEncoded).toStdString();
}

void QtWebView::show(Fade fade, Edge edge, double duration) {
  motion_.show(fade, edge, duration, clock_);
  tick();
}

void QtWebView::hide(Fade fade, Edge edge, double duration) {
  motion_.hide(fade, edge, duration, clock_);
  tick();
}

void QtWebView::tick() {
  WebViewPose pose = motion_.pose(clock_, {frame_.width, frame_.height});
  Rect placed{frame_.x + pose.offset.x, frame_.y + pose.offset.y, frame_.width, frame_.height};
  view_->setGeometry(geometry_.toWidget(placed).toAlignedRect());
  float opacity = pose.opacity * opacity_;
  // The effect costs a render pass of its own; only a view that is see-through carries it.
  opacityEffect_->setEnabled(opacity < 1);
  opacityEffect_->setOpacity(opacity);
  bool present = pose.present && frame_.width > 0 && frame_.height > 0;
  // isHidden, not isVisible: the view's own state, whether or not the window is shown yet.
  if (present == view_->isHidden()) {
    view_->setVisible(present);
    if (present) view_->raise();
  }
}

void QtWebView::setHorizontalScrollBarEnabled(bool enabled) {
  horizontalBar_ = enabled;
  // Chromium shows both bars or neither.
  page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, horizontalBar_ || verticalBar_);
}

void QtWebView::setVerticalScrollBarEnabled(bool enabled) {
  verticalBar_ = enabled;
  page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, horizontalBar_ || verticalBar_);
}

void QtWebView::setBackgroundColor(Color c) {
  page_->setBackgroundColor(QColor::fromRgbF(c.r, c.g, c.b, c.a));
  // A see-through page needs a see-through widget under it too.
  view_->setAttribute(Qt::WA_TranslucentBackground, c.a < 1);
}

void QtWebView::setOpacity(float opacity) {
  opacity_ = std::clamp(opacity, 0.0f, 1.0f);
  tick();
}

void QtWebView::setUserInteractionEnabled(bool enabled) {
  interaction_ = enabled;
  applyInteraction();
}

void QtWebView::applyInteraction() {
  // The widget that takes the input is made by the view when it first renders; it is set
  // again after each load for that reason.
  view_->setAttribute(Qt::WA_TransparentForMouseEvents, !interaction_);
  view_->setFocusPolicy(interaction_ ? Qt::StrongFocus : Qt::NoFocus);
  if (QWidget* proxy = view_->focusProxy()) proxy->setAttribute(Qt::WA_TransparentForMouseEvents, !interaction_);
}

}  // namespace rehearse
