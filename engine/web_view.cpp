/*
 * Puts a native web view behind a scene component and parses message URLs into scheme, path and
 * arguments. The view is created by the first call that needs it, and its events are raised as
 * signals. Showing and hiding also pass through a count of holds: while the count is above zero, a
 * show is only noted in owedShow_, and the last release carries it out.
 */
#include "engine/web_view.h"

#include <utility>

#include "engine/runtime.h"
#include "engine/ui.h"

namespace rehearse {

NativeWebView& WebView::native() {
  if (!native_) {
    native_ = runtime().platform().webViews->create(object().name());
    WebViewEvents events;
    // The native view outlives no WebView: it is dropped in onDestroy and the destructor.
    events.message = [this](const WebViewMessage& m) { messageReceived.raise(m); };
    events.pageStarted = [this](const std::string& url) { pageStarted.raise(url); };
    events.pageFinished = [this](int status, const std::string& url) { pageFinished.raise(status, url); };
    events.pageFailed = [this](int code, const std::string& text, const std::string& url) {
      pageFailed.raise(code, text, url);
    };
    // Set before the view is returned, so the events are connected by the time a caller can load a
    // page.
    native_->setEvents(std::move(events));
  }
  return *native_;
}

void WebView::onDestroy() { native_.reset(); }

// The rectangle is worked out at the time of the call, so a later layout change needs another
// call.
void WebView::updateFrame() {
  if (referenceRectTransform) native().setFrame(referenceRectTransform->rect());
}
void WebView::load(const std::string& url) { native().load(url); }
void WebView::reload() { native().reload(); }
void WebView::stopLoading() { native().stopLoading(); }
std::string WebView::url() { return native().url(); }
void WebView::show(Fade fade, Edge edge, double duration) {
  // Counts requested shows and hides, including a show that is put off. The hides and shows made
  // for holds go straight to the native view and are not counted.
  ++transitions_;
  if (asideHolds_ > 0) {
    // A later show replaces an earlier one, so only the last is carried out.
    owedShow_ = Show{fade, edge, duration};
    return;
  }
  native().show(fade, edge, duration);
}
void WebView::hide(Fade fade, Edge edge, double duration) {
  ++transitions_;
  // Cancels a show that is still owed; otherwise the last release would bring back a view that was
  // hidden on purpose.
  owedShow_.reset();
  native().hide(fade, edge, duration);
}
void WebView::holdAside() {
  // The count rises even on the early return, so each hold needs its own release. A view that was
  // not visible owes nothing, but a show() during the hold is still noted.
  if (asideHolds_++ > 0 || !native().visible()) return;
  native().hide(Fade::No, Edge::None, 0);
  owedShow_ = Show{Fade::No, Edge::None, 0};
}
void WebView::releaseAside() {
  // A release without a hold is ignored, which keeps the count from going negative. After two
  // holds the first release leaves 1 and the view stays hidden.
  if (asideHolds_ == 0 || --asideHolds_ > 0) return;
  // The owed show is cleared before it is carried out, so it happens once.
  if (auto owed = std::exchange(owedShow_, std::nullopt)) native().show(owed->fade, owed->edge, owed->duration);
}
bool WebView::visible() { return native().visible(); }
void WebView::addUrlScheme(const std::string& scheme) { native().addUrlScheme(scheme); }
void WebView::setHorizontalScrollBarEnabled(bool e) { native().setHorizontalScrollBarEnabled(e); }
void WebView::setVerticalScrollBarEnabled(bool e) { native().setVerticalScrollBarEnabled(e); }
void WebView::setBouncesEnabled(bool e) { native().setBouncesEnabled(e); }
void WebView::setBackgroundColor(Color c) { native().setBackgroundColor(c); }
void WebView::setBackButtonEnabled(bool e) { native().setBackButtonEnabled(e); }
void WebView::setOpacity(float o) { native().setOpacity(o); }
void WebView::setUserInteractionEnabled(bool e) { native().setUserInteractionEnabled(e); }

void WebView::describe(ComponentTable<WebView>& t) {
  t.field("referenceRectTransform", &WebView::referenceRectTransform);
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands: "%41+b" becomes "A b", while
    // "100%" is unchanged.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i] == '+' ? ' ' : s[i];
  }
  return out;
}
}  // namespace

bool parseWebViewMessage(const std::string& url, WebViewMessage& out) {
  auto sep = url.find("://");
  if (sep == std::string::npos) return false;
  out = {};
  out.rawMessage = url;
  out.scheme = url.substr(0, sep);
  std::string rest = url.substr(sep + 3);
  auto query = rest.find('?');
  out.path = rest.substr(0, query);
  if (query != std::string::npos) {
    // A view into rest, which must stay alive and unchanged during the loop.
    std::string_view q = std::string_view(rest).substr(query + 1);
    while (!q.empty()) {
      auto amp = q.find('&');
      std::string_view pair = q.substr(0, amp);
      // Pairs are split before decoding, so an encoded '&' or '=' stays part of its value. Only
      // the first '=' separates: "a=b=c" gives a the value "b=c". A repeated key keeps its last
      // value.
      auto eq = pair.find('=');
      if (!pair.empty())
        out.args[percentDecode(pair.substr(0, eq))] =
            eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
      q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
    }
  }
  return true;
}

}  // namespace rehearse
