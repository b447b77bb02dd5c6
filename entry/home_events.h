#pragma once
// The controller of the main scene's entry: the sign-in, loading and no-connection panels,
// the reuse of a stored sign-in, and the shell of the two shared web views with their
// URL-scheme commands. Its halves live in home_events.cpp (start-up and sign-in),
// web_view_shell.cpp (set-up, commands, page events, hide steps) and
// download_and_share.cpp.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/web_view.h"

namespace rehearse {

class Button;
class Canvas;
class Image;
class InputField;
class RectTransform;
class Text;
class VideoPlayer;
class WebView;

class HomeEvents : public Component {
 public:
  // ---- set in the scene ----
  Canvas* canvas = nullptr;
  Object* panelSignIn = nullptr;
  Button* buttonSignIn = nullptr;
  InputField* inputEmail = nullptr;
  InputField* inputPassword = nullptr;
  Text* message = nullptr;
  RectTransform* fullscreenWebviewRefRect = nullptr;
  WebView* webview = nullptr;
  WebView* webview2 = nullptr;
  Object* panelLoading = nullptr;
  VideoPlayer* videoPlayer = nullptr;
  Object* panelNoConnection = nullptr;
  Image* panelNoConnectionBG = nullptr;
  bool UIIsSet = false;
  // ---- from ServiceBaseUrl, when the controller starts ----
  std::string signUpURL;
  std::string forgotPasswordURL;
  std::string signInURL;

  void onStart() override;
  void onGui() override;
  double restsUntil() const override;
  void onApplicationFocus(bool focused) override;

  // Bound to controls in the scene.
  void goSignIn();
  void goSignUp();
  void goForgotPassword();
  void goLanding();
  void noConnectionOKTapped();
  void setUI();
  void OnAwake();
  void ValueChangeCheck();

  // The web-view shell.
  void setUpWebViews();
  void onMainViewCommand(const WebViewMessage& message);
  void onSecondaryViewCommand(const WebViewMessage& message);
  void onPageStarted(WebView& view, const std::string& url);
  void onPageFinished(WebView& view, const std::string& url);
  void onPageFailed(WebView& view, int code, const std::string& text, const std::string& url);
  void downloadFileAndShare(const std::string& url);
  // The back key over a full-screen page (the menu, the news, the account pages): the page goes
  // as its own close link would take it. False when no such page is shown.
  bool closeFullScreenPage();

  static void describe(ComponentTable<HomeEvents>& t);

 private:
  void takeUrlsFromConfig();
  void requestAndroidPermissions();
  void showNoConnectionPicture();
  void showPanelsOfSigningIn();
  void listenForTyping();
  void showNoConnectionWithoutNetwork();
  Step<> signIn();
  void acceptSignInReply(const std::string& replyText);

  bool fromServicePage(WebView& view, const WebViewMessage& message) const;
  void runSharedCommand(const WebViewMessage& message, const std::string& rest);
  void signOutAndReload();
  void setUpWebView(WebView& view, const std::vector<std::string>& schemes,
                    void (HomeEvents::*onCommand)(const WebViewMessage&));

  Step<> hideWebview();
  Step<> hideWebview2();
  Step<> hideWebview3();
  Step<> hideWebview4();
  Step<> hideAfterDelay(WebView* view, Edge edge);
  Step<> delayHideLoading();

  // A page that a view is loading, which the user may stop waiting for: its late finish is
  // dropped.
  struct PageWait {
    bool waiting = false;
    bool stopped = false;
  };
  std::shared_ptr<PageWait>& pageWaitOf(WebView& view);
  void awaitPage(WebView& view);
  // True when the page's finish or failure is to be dropped.
  bool pageEnded(WebView& view);

  bool closedElementsLaidOut_ = false;
  std::shared_ptr<PageWait> pageWaits_[2] = {std::make_shared<PageWait>(), std::make_shared<PageWait>()};
};

}  // namespace rehearse
