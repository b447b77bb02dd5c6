// HomeEvents: start-up and sign-in.
#include "entry/home_events.h"

#include <sstream>

#include "core/json.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "ui_kit/landing_entry.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "entry/set_rect.h"
#include "core/xr_shutdown.h"
#include "entry/sign_in_state.h"
#include "ui_kit/web_pages.h"
#include "platform/device.h"

namespace rehearse {
namespace {

constexpr std::string_view cameraPermission = "android.permission.CAMERA";
constexpr std::string_view microphonePermission = "android.permission.RECORD_AUDIO";

}  // namespace

// The order matters. The URLs are built before anything can open a page or post the form. The
// panels are put in their sign-in state before goLanding moves the sign-in panel away. The network
// check comes last, because showPanelsOfSigningIn hides the no-connection panel and would undo it.
void HomeEvents::onStart() {
  takeUrlsFromConfig();
  Device& device = *runtime().platform().device;
  device.setKeepAwake(true);
  device.setScreenOrientation(ScreenOrientation::Portrait);
  requestAndroidPermissions();
  showNoConnectionPicture();
  switchXrOff(*runtime().platform().xr);
  showPanelsOfSigningIn();
  if (hasStoredSignIn(runtime().context<PrefsStore>())) goLanding();
  listenForTyping();
  setUpWebViews();
  showNoConnectionWithoutNetwork();
}

// The paths are appended without a separator, so ServiceBaseUrl has to end in a slash: a base
// ending in "app/" gives "app/api/login.php".
void HomeEvents::takeUrlsFromConfig() {
  const std::string& base = runtime().context<ServiceClient>().config().ServiceBaseUrl;
  signUpURL = base + "create_account.php";
  forgotPasswordURL = base + "forgot_password.php";
  signInURL = base + "api/login.php";
}

// Asked at every start and never awaited: a refusal is asked again at the next start.
void HomeEvents::requestAndroidPermissions() {
  Device& device = *runtime().platform().device;
  if (device.platformKind() != PlatformKind::Android) return;
  for (std::string_view permission : {cameraPermission, microphonePermission})
    if (!device.hasPermission(std::string(permission))) device.requestPermission(std::string(permission));
}

// The stored language serves as the picture's folder: "TC" gives "TC/noInternet".
void HomeEvents::showNoConnectionPicture() {
  panelNoConnectionBG->setPicture(runtime().context<PrefsStore>().getString(prefs::language) + "/noInternet");
}

void HomeEvents::showPanelsOfSigningIn() {
  setPanelActive(panelLoading, false);
  setPanelActive(panelSignIn, true);
  setPanelActive(panelNoConnection, false);
}

// Typing in either field clears the message, so the last refusal is gone once the user starts to
// correct the form.
void HomeEvents::listenForTyping() {
  for (InputField* field : {inputEmail, inputPassword})
    if (field) field->textChanged.connect(*this, [this](const std::string&) { ValueChangeCheck(); });
}

void HomeEvents::showNoConnectionWithoutNetwork() {
  if (!runtime().platform().device->networkReachable()) setPanelActive(panelNoConnection, true);
}

void HomeEvents::onGui() {
  // The flag limits the walk over the canvas tree to one pass, at the first GUI call in portrait.
  // It is separate from UIIsSet, which belongs to this controller's own setUI.
  if (!closedElementsLaidOut_ && inPortrait(runtime())) {
    layOutClosedElements(canvas->object(), canvas);
    closedElementsLaidOut_ = true;
  }
  setUIAtFirstPortraitLayout(*this);
}

double HomeEvents::restsUntil() const { return layoutRestsUntil(*this); }

// The focus direction does not matter: either change is a moment to look at the network.
void HomeEvents::onApplicationFocus(bool) {
  // Sets the panel both ways: it closes once the network is back, and one dismissed with OK
  // returns while the network is still out.
  setPanelActive(panelNoConnection, !runtime().platform().device->networkReachable());
}

void HomeEvents::goSignIn() { start(signIn()); }

// The sign-in form carries the password: it is never written to the log, and the reply is
// logged with its token blanked (logReply).
Step<> HomeEvents::signIn() {
  std::vector<FormField> form{{"email", inputEmail->text},
                              {"pw", inputPassword->text},
                              {"deviceid", runtime().platform().device->deviceUniqueIdentifier()}};
  auto pending = runtime().context<ServiceClient>().postForm(signInURL, std::move(form));
  setPanelActive(panelLoading, true);
  Reply reply = co_await pending;
  // A failed post is shown as a lost connection. A refusal that the service puts in status_message
  // is a successful post and is told apart in acceptSignInReply.
  if (formPostFailed(reply)) {
    // Without this the form would just stand there, as if the tap had not been seen.
    logFailure(reply);
    setPanelActive(panelNoConnection, true);
  } else {
    logReply("Form upload complete! ", reply);
    acceptSignInReply(reply.text());
  }
  setPanelActive(panelLoading, false);
}

void HomeEvents::acceptSignInReply(const std::string& replyText) {
  Json reply = Json::parse(replyText);
  std::string status = reply["status_message"].string();
  // Anything but exactly "ok" is shown to the user word for word, and nothing is stored, so an
  // earlier stored sign-in stays as it was.
  if (status != "ok") {
    message->text = status;
    return;
  }
  PrefsStore& store = runtime().context<PrefsStore>();
  // Both values must be in the store before goLanding, because the landing panel's profile request
  // reads them from there and not from this reply.
  store.setString(prefs::token, reply["token"].string());
  store.setString(prefs::userid, reply["userid"].string());
  store.save();
  goLanding();
}

void HomeEvents::goSignUp() {
  openFullscreenPage(*webview, fullscreenWebviewRefRect, signUpURL);
}

void HomeEvents::goForgotPassword() {
  openFullscreenPage(*webview, fullscreenWebviewRefRect, forgotPasswordURL);
}

// Reached from a stored sign-in, from an accepted reply and from the scene. The token is not
// checked here: the landing panel's profile request does that and signs out if it is refused.
void HomeEvents::goLanding() {
  moveOut(panelSignIn);
  startLanding(*this, "HomeEvents");
}

void HomeEvents::noConnectionOKTapped() { setPanelActive(panelNoConnection, false); }

// Scales nothing itself: the two factors only go to the log. UIIsSet is also a scene field, so its
// starting value can come from the scene.
void HomeEvents::setUI() {
  std::ostringstream factors;
  factors << widthFactor(*canvas) << ' ' << heightFactor(*canvas);
  log::info(factors.str());
  UIIsSet = true;
}

// An op for the scene to call, not an override of an engine hook. It runs setUI directly, without
// waiting for a portrait layout.
void HomeEvents::OnAwake() {
  runtime().platform().device->setScreenOrientation(ScreenOrientation::Portrait);
  setUI();
}

void HomeEvents::ValueChangeCheck() {
  message->text.clear();
}

// The three page URLs are left out because onStart derives them from the configuration and would
// overwrite any value from a scene.
void HomeEvents::describe(ComponentTable<HomeEvents>& t) {
  t.field("canvas", &HomeEvents::canvas)
      .field("panelSignIn", &HomeEvents::panelSignIn)
      .field("buttonSignIn", &HomeEvents::buttonSignIn)
      .field("inputEmail", &HomeEvents::inputEmail)
      .field("inputPassword", &HomeEvents::inputPassword)
      .field("message", &HomeEvents::message)
      .field("fullscreenWebviewRefRect", &HomeEvents::fullscreenWebviewRefRect)
      .field("webview", &HomeEvents::webview)
      .field("webview2", &HomeEvents::webview2)
      .field("panelLoading", &HomeEvents::panelLoading)
      .field("videoPlayer", &HomeEvents::videoPlayer)
      .field("panelNoConnection", &HomeEvents::panelNoConnection)
      .field("panelNoConnectionBG", &HomeEvents::panelNoConnectionBG)
      .field("UIIsSet", &HomeEvents::UIIsSet)
      .op("goSignIn", &HomeEvents::goSignIn)
      .op("goSignUp", &HomeEvents::goSignUp)
      .op("goForgotPassword", &HomeEvents::goForgotPassword)
      .op("goLanding", &HomeEvents::goLanding)
      .op("noConnectionOKTapped", &HomeEvents::noConnectionOKTapped)
      .op("setUI", &HomeEvents::setUI)
      .op("OnAwake", &HomeEvents::OnAwake)
      .op("ValueChangeCheck", &HomeEvents::ValueChangeCheck);
}

}  // namespace rehearse
