/*
 * Runs the landing panel from its opening to its exits. startMoveIn shows the panel without
 * waiting for the profile it asks for. The reply either fills in the greeting and pictures or,
 * when refused, leads through delaySignOut to signOut, which brings the sign-in panel back. The
 * other exits start a module beside this controller or open a web page that carries the user's
 * identity. The stored token and user id link these steps: sign-in must have saved them before the
 * panel opens.
 */
#include "entry/landing_events.h"

#include "core/json.h"
#include "core/outbox_sending.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "core/url_rules.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/web_view.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "entry/sign_in_state.h"
#include "ui_kit/web_pages.h"
#include "interpreting/interpreting_events.h"
#include "platform/device.h"
#include "speaking/public_speaking_events.h"

namespace rehearse {

// The request and the move run side by side, so until the reply comes the panel shows the greeting
// and pictures it already had.
void LandingEvents::startMoveIn() {
  start(getProfile());
  setPanelActive(panelLanding, true);
  moveIn(panelLanding);
}

Step<> LandingEvents::getProfile() {
  PrefsStore& store = runtime().context<PrefsStore>();
  std::vector<FormField> form{{"token", store.getString(prefs::token)},
                              {"deviceid", runtime().platform().device->deviceUniqueIdentifier()},
                              {"userid", store.getString(prefs::userid)}};
  auto& service = runtime().context<ServiceClient>();
  auto pending = service.postForm(service.config().ServiceBaseUrl + "api/profile.php", std::move(form));
  setPanelActive(panelLoading, true);
  Reply reply = co_await pending;
  // Lowered before the reply is judged, so the early return on failure cannot leave it standing. A
  // refusal raises it again in delaySignOut.
  setPanelActive(panelLoading, false);
  // A failed request says nothing about the token, so the user stays signed in and the panel keeps
  // its present content.
  if (formPostFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  logReply("", reply);
  showProfile(reply.text());
}

void LandingEvents::showProfile(const std::string& replyText) {
  Json profile = Json::parse(replyText);
  // Any status other than exactly "ok" counts as a refusal and ends in a sign-out; the rest of the
  // reply is then not used.
  if (profile["status_message"].string() != "ok") {
    start(delaySignOut());
    return;
  }
  if (greetings) greetings->text = "Hi " + profile["username"].string();
  // Stands after the status check, so a refused token does not get this far. It runs at each
  // accepted profile, which means each time the panel is entered and not just once per app start.
  resendAtStart(*this);
  // The two pictures are separate steps: neither waits for the other, and one that fails does not
  // hold back the other.
  start(downloadAvatarImage(profile["profilepic"].string()));
  start(downloadMessageImage(profile["newmessage"].string()));
}

// The URL travels by value down to downloadPicture, whose coroutine keeps its own copy. A
// reference would dangle during the wait, since showProfile passes a temporary string.
Step<> LandingEvents::downloadAvatarImage(std::string url) { return downloadPicture(std::move(url), avatar); }

Step<> LandingEvents::downloadMessageImage(std::string url) {
  // Without a message button the target is null: the picture is still fetched, then dropped at the
  // check in downloadPicture.
  return downloadPicture(std::move(url), btnMessage ? btnMessage->getComponent<Image>() : nullptr);
}

// The whole downloaded picture replaces the scene's; a failed one leaves the old in place.
Step<> LandingEvents::downloadPicture(std::string url, Image* target) {
  auto pending = runtime().context<ServiceClient>().getImage(std::move(url));
  Reply reply = co_await pending;
  if (imageGetFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  if (target) target->setTexture(reply.texture);
}

// The loading panel stays up for a moment so that the refusal does not flash by.
Step<> LandingEvents::delaySignOut() {
  setPanelActive(panelLoading, true);
  co_await wait(3);
  setPanelActive(panelLoading, false);
  signOut();
}

// The stored sign-in has to go, or HomeEvents::onStart would find it at the next start and pass
// over the form.
void LandingEvents::signOut() {
  forgetStoredSignIn(runtime().context<PrefsStore>());
  setPanelActive(panelSignIn, true);
  moveIn(panelSignIn);
  moveOut(panelLanding);
}

namespace {
// The modules sit beside the landing panel's controller on the scene's controller object.
template <class Module>
void startModule(Component& landing, std::string_view name) {
  // The module is looked up at each call, so it needs no scene field. If it is absent, the log
  // names both the module and the object searched.
  if (auto* module = landing.getComponent<Module>())
    module->startMoveIn();
  else
    log::error("LandingEvents: no " + std::string(name) + " beside it on " + landing.object().name());
}
}  // namespace

void LandingEvents::goInterpreting() {
  moveOut(panelLanding);
  startModule<InterpretingEvents>(*this, "InterpretingEvents");
}

void LandingEvents::goPublicSpeaking() {
  moveOut(panelLanding);
  startModule<PublicSpeakingEvents>(*this, "PublicSpeakingEvents");
}

void LandingEvents::openSubMenu() {
  openPageWithIdentity(runtime().context<ServiceClient>().config().ServiceBaseUrl + "menu.php");
}

// The news page hangs on SiteBaseUrl, whereas the menu and the profile request use ServiceBaseUrl.
void LandingEvents::openMessage() {
  openPageWithIdentity(runtime().context<ServiceClient>().config().SiteBaseUrl + "news.php");
}

void LandingEvents::openPageWithIdentity(const std::string& url) {
  if (!webview) return;
  // Built afresh at each opening, so a page opened after another sign-in carries the values stored
  // by then.
  Identity identity = Identity::of(lang, runtime().platform().device->deviceUniqueIdentifier(),
                                   runtime().context<PrefsStore>());
  openFullscreenPage(*webview, fullscreenWebviewRefRect, withIdentity(url, identity));
}

void LandingEvents::onGui() {
  setUIAtFirstPortraitLayout(*this);
}

double LandingEvents::restsUntil() const { return layoutRestsUntil(*this); }

void LandingEvents::setUI() {
  if (canvas) {
    float f = widthFactor(*canvas);
    // Size and vertical position both use the width factor. An element that is unset or has no
    // RectTransform is skipped, so the others are still laid out.
    for (Object* element : {objectOf(interpreting), objectOf(publicSpeaking), objectOf(greetings), topBar}) {
      auto* rect = element ? element->getComponent<RectTransform>() : nullptr;
      if (!rect) continue;
      scaleSize(*rect, f);
      scaleY(*rect, f);
    }
  }
  // Set even when there is no canvas, so a missing canvas counts as done and does not lead to
  // another try.
  UIIsSet = true;
}

void LandingEvents::describe(ComponentTable<LandingEvents>& t) {
  t.field("canvas", &LandingEvents::canvas)
      .field("panelLanding", &LandingEvents::panelLanding)
      .field("panelSignIn", &LandingEvents::panelSignIn)
      .field("topBar", &LandingEvents::topBar)
      .field("interpreting", &LandingEvents::interpreting)
      .field("publicSpeaking", &LandingEvents::publicSpeaking)
      .field("avatar", &LandingEvents::avatar)
      .field("greetings", &LandingEvents::greetings)
      .field("panelLoading", &LandingEvents::panelLoading)
      .field("webview", &LandingEvents::webview)
      .field("fullscreenWebviewRefRect", &LandingEvents::fullscreenWebviewRefRect)
      .field("btnMessage", &LandingEvents::btnMessage)
      .field("UIIsSet", &LandingEvents::UIIsSet)
      .field("lang", &LandingEvents::lang)
      .op("startMoveIn", &LandingEvents::startMoveIn)
      .op("goInterpreting", &LandingEvents::goInterpreting)
      .op("goPublicSpeaking", &LandingEvents::goPublicSpeaking)
      .op("openSubMenu", &LandingEvents::openSubMenu)
      .op("openMessage", &LandingEvents::openMessage)
      .op("signOut", &LandingEvents::signOut)
      .op("setUI", &LandingEvents::setUI);
}

}  // namespace rehearse
