// HomeEvents: the shell of the two shared web views. Pages talk to the app by navigating to
// URLs with the schemes registered here; the view hands those to the app as commands.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/prefs_store.h"
#include "core/redaction.h"
#include "core/service_client.h"
#include "core/stoppable_waits.h"
#include "core/url_origin.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "entry/home_events.h"
#include "ui_kit/panels.h"
#include "entry/sign_in_state.h"
#include "ui_kit/web_pages.h"
#include "platform/browser.h"

namespace rehearse {
namespace {

const std::vector<std::string> mainViewSchemes{"close", "pop", "pops", "download", "downloads", "open", "opens", "signout"};
const std::vector<std::string> secondaryViewSchemes{"close",    "reloadparent", "pop",    "pops",
                                                    "download", "downloads",    "signout"};

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

void hideAtOnce(WebView& view) { view.hide(Fade::No, Edge::None, 0.4); }

}  // namespace

void HomeEvents::setUpWebViews() {
  setUpWebView(*webview, mainViewSchemes, &HomeEvents::onMainViewCommand);
  setUpWebView(*webview2, secondaryViewSchemes, &HomeEvents::onSecondaryViewCommand);
}

// The two views are set up alike: they differ in their schemes and their command tables.
void HomeEvents::setUpWebView(WebView& view, const std::vector<std::string>& schemes,
                              void (HomeEvents::*onCommand)(const WebViewMessage&)) {
  view.setBackButtonEnabled(false);
  view.setHorizontalScrollBarEnabled(false);
  view.setVerticalScrollBarEnabled(false);
  view.setBouncesEnabled(true);
  view.setBackgroundColor({0, 0, 0, 0});
  hideAtOnce(view);
  for (auto& scheme : schemes) view.addUrlScheme(scheme);
  view.messageReceived.connect(*this, [this, onCommand](const WebViewMessage& m) { std::invoke(onCommand, this, m); });
  view.pageFinished.connect(*this, [this, &view](int, const std::string& url) { onPageFinished(view, url); });
  view.pageStarted.connect(*this, [this, &view](const std::string& url) { onPageStarted(view, url); });
  view.pageFailed.connect(*this, [this, &view](int code, const std::string& text, const std::string& url) {
    onPageFailed(view, code, text, url);
  });
}

// ---- commands ------------------------------------------------------------------------------

// A page of another site shown in a view (a link followed, an "opens" target) must not be
// able to sign the user out, open pages or push files to the share sheet.
bool HomeEvents::fromServicePage(WebView& view, const WebViewMessage& message) const {
  std::string page = view.url();
  if (isServicePage(page, runtime().context<ServiceClient>().config())) return true;
  log::info("Command " + message.scheme + " ignored: it came from " + redactCredentials(page) +
            ", which is not a page of the service");
  return false;
}

void HomeEvents::onMainViewCommand(const WebViewMessage& message) {
  if (!contains(mainViewSchemes, message.scheme) || !fromServicePage(*webview, message)) return;
  auto rest = restOf(message.rawMessage);
  if (!rest) return;
  if (message.scheme == "close") {
    start(contains(message.path, "menu") ? hideWebview2() : hideWebview());
  } else if (message.scheme == "open" || message.scheme == "opens") {
    std::string url = (message.scheme == "open" ? "http://" : "https://") + *rest;
    openFullscreenPage(*webview2, fullscreenWebviewRefRect, url);
  } else {
    runSharedCommand(message, *rest);
  }
}

void HomeEvents::onSecondaryViewCommand(const WebViewMessage& message) {
  if (!contains(secondaryViewSchemes, message.scheme) || !fromServicePage(*webview2, message)) return;
  auto rest = restOf(message.rawMessage);
  if (!rest) return;
  if (message.scheme == "close" || message.scheme == "reloadparent") {
    start(contains(message.path, "menu") ? hideWebview4() : hideWebview3());
    if (message.scheme == "reloadparent" && webview) webview->reload();
  } else {
    runSharedCommand(message, *rest);
  }
}

// The commands both views share: "pop", "pops", "download", "downloads", "signout".
void HomeEvents::runSharedCommand(const WebViewMessage& message, const std::string& rest) {
  const std::string& scheme = message.scheme;
  if (openOutside(*runtime().platform().browser, scheme, rest)) return;
  if (scheme == "download" || scheme == "downloads") {
    downloadFileAndShare((scheme == "download" ? "http://" : "https://") + rest);
  } else if (scheme == "signout") {
    signOutAndReload();
  }
}

// Every controller of the scene starts afresh; the forgotten token brings back the sign-in
// panel.
void HomeEvents::signOutAndReload() {
  forgetStoredSignIn(runtime().context<PrefsStore>());
  runtime().loadScene("HomeScene");
}

bool HomeEvents::closeFullScreenPage() {
  for (WebView* view : {webview2, webview}) {
    if (!view || !view->visible() || view->referenceRectTransform != fullscreenWebviewRefRect) continue;
    bool menu = contains(view->url(), "menu.php");
    if (view == webview)
      start(menu ? hideWebview2() : hideWebview());
    else
      start(menu ? hideWebview4() : hideWebview3());
    return true;
  }
  return false;
}

// ---- page events ---------------------------------------------------------------------------

// Pages on "localhost" are blank placeholders: the view never shows them. A page opening in the
// secondary view lies over the video, which pauses for it.
void HomeEvents::onPageStarted(WebView& view, const std::string& url) {
  if (contains(url, "localhost")) {
    log::info("dummy html str");
    hideAtOnce(view);
    return;
  }
  if (&view == webview2) videoPlayer->pause();
  setPanelActive(panelLoading, true);
  awaitPage(view);
}

std::shared_ptr<HomeEvents::PageWait>& HomeEvents::pageWaitOf(WebView& view) {
  return pageWaits_[&view == webview2 ? 1 : 0];
}

// Stopping hides the view and the loading panel at once, leaving the panel the page was opened
// from; the entry holds the wait weakly, so a scene loaded again leaves nothing to call.
void HomeEvents::awaitPage(WebView& view) {
  auto& wait = pageWaitOf(view);
  *wait = PageWait{true, false};
  auto* waits = runtime().findContext<StoppableWaits>();
  if (!waits) return;
  std::weak_ptr<PageWait> weak = wait;
  waits->add([weak] {
    auto w = weak.lock();
    return w && w->waiting;
  },
             [this, weak, &view] {
               auto w = weak.lock();
               if (!w) return;
               *w = PageWait{false, true};
               // A load left running would swallow the start of the next one.
               view.stopLoading();
               hideAtOnce(view);
               setPanelActive(panelLoading, false);
             });
}

bool HomeEvents::pageEnded(WebView& view) {
  PageWait& wait = *pageWaitOf(view);
  wait.waiting = false;
  return std::exchange(wait.stopped, false);
}

// The account pages rise from the bottom, the menu slides in from the right (and its close
// command slides it out there again); everything else appears in place, fading in on the
// secondary view.
void HomeEvents::onPageFinished(WebView& view, const std::string& url) {
  if (pageEnded(view)) return;
  Fade otherPagesFade = &view == webview2 ? Fade::Yes : Fade::No;
  start(delayHideLoading());
  if (url == signUpURL || url == forgotPasswordURL) {
    view.show(Fade::Yes, Edge::Bottom, 0.3);
  } else if (contains(url, "menu.php")) {
    view.show(Fade::Yes, Edge::Right, 0.3);
  } else if (contains(url, "localhost")) {
    log::info("dummy html fin");
    hideAtOnce(view);
  } else {
    view.show(otherPagesFade, Edge::None, 0.2);
  }
}

// A page that cannot load would otherwise leave the user under the loading panel, which only
// a finished page hides: the panel goes as after a finished page, the view goes, and the
// no-connection notice says why.
void HomeEvents::onPageFailed(WebView& view, int code, const std::string& text, const std::string& url) {
  if (pageEnded(view)) return;
  log::info("Page failed (" + std::to_string(code) + " " + redactCredentials(text) + "): " + redactCredentials(url));
  start(delayHideLoading());
  hideAtOnce(view);
  setPanelActive(panelNoConnection, true);
}

// ---- timed steps ---------------------------------------------------------------------------

Step<> HomeEvents::hideWebview() { return hideAfterDelay(webview, Edge::Bottom); }
Step<> HomeEvents::hideWebview2() { return hideAfterDelay(webview, Edge::Right); }
Step<> HomeEvents::hideWebview3() { return hideAfterDelay(webview2, Edge::Bottom); }
Step<> HomeEvents::hideWebview4() { return hideAfterDelay(webview2, Edge::Right); }

Step<> HomeEvents::hideAfterDelay(WebView* view, Edge edge) {
  co_await wait(0.1);
  if (view) view->hide(Fade::Yes, edge, 0.2);
}

Step<> HomeEvents::delayHideLoading() {
  co_await wait(0.3);
  setPanelActive(panelLoading, false);
}

}  // namespace rehearse
