// PublicSpeakingEvents: the three documents, the panels each operation opens and closes, the
// module's page links, the messages of the web views, the pre-VR panel and the back button.
// There is no history: the back button decides from the panels that are open.
#include <string>
#include <utility>

#include "core/prefs_store.h"
#include "core/service_client.h"
#include "core/service_document.h"
#include "core/url_origin.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "ui_kit/landing_entry.h"
#include "ui_kit/panels.h"
#include "ui_kit/video_surfaces.h"
#include "ui_kit/web_pages.h"
#include "speaking/ps_pre_vr_events.h"
#include "speaking/public_speaking_events.h"

namespace rehearse {
namespace {

constexpr double backGuardSeconds = 2;
constexpr double hideWebView2Delay = 0.2;
constexpr double webviewTransition = 0.4;

struct Document {
  int type;
  const char* path;  // from ServiceBaseUrl
  Json PublicSpeakingEvents::*field;
};

constexpr Document documents[] = {
    {1, "speaking.json", &PublicSpeakingEvents::contentJson},
    {2, "speaking_questionnaire.php", &PublicSpeakingEvents::questionnaireJson},
    {3, "speaking_survey.php", &PublicSpeakingEvents::surveyJson},
};

const Document* documentOf(int type) {
  for (const Document& document : documents)
    if (document.type == type) return &document;
  return nullptr;
}

std::string moduleTitlePicture(const std::string& lang, int module) {
  return lang + "/PSTitleM" + std::to_string(module);
}

std::string tabPicture(int index) { return "EN/PSMenu" + std::to_string(index); }

}  // namespace

std::array<Object*, 11> PublicSpeakingEvents::pages() const {
  return {panelPSLanding, panelQuestionnaire, panelSurvey,       panelVRPractice,
          panelForum,     panelTOC,           panelModule,       panelLearningContent,
          panelExercise,  panelResource,      panelVideoLecture};
}

void PublicSpeakingEvents::showOnly(Object* page) { rehearse::showOnly(page, pages()); }

// ---- the documents -------------------------------------------------------------------------

// The three requests share the loading panel: whichever finishes first hides it. A document
// that did not come keeps what was there before, which after a failed first load is nothing.
Step<> PublicSpeakingEvents::requestWebContents(int type) {
  const Document* document = documentOf(type);
  if (!document) co_return;
  auto& service = runtime().context<ServiceClient>();
  auto json =
      co_await getDocument(service, panelLoading, service.config().ServiceBaseUrl + document->path);
  if (!json) co_return;
  this->*document->field = std::move(*json);
  showCatalogueState(isOpen(objectOf(noCatalogueMsg)));
}

// Opening the module again is the user's way to retry a document that could not be loaded.
void PublicSpeakingEvents::requestAbsentDocuments() {
  for (const Document& document : documents)
    if (!(this->*document.field).exists()) start(requestWebContents(document.type));
}

// Without a catalogue the module's pages have nothing to show, and the user is told how to get
// them instead of seeing a broken page.
void PublicSpeakingEvents::showCatalogueState(bool onModulePage) {
  bool absent = onModulePage && !contentJson.exists();
  setPanelActive(objectOf(noCatalogueMsg), absent);
  if (absent) noCatalogueMsg->text = noCatalogueText(lang);
}

std::string PublicSpeakingEvents::modulePageUrl(const std::string& key) const {
  std::string path = contentJson["modules"][currentModule - 1][key].string();
  return pageUrl(contentJson["baseURL"].string(), path, PageKind::content, identity());
}

Identity PublicSpeakingEvents::identity() const {
  return Identity::of(lang, runtime().platform().device->deviceUniqueIdentifier(),
                      runtime().context<PrefsStore>());
}

// ---- entering and leaving the module -------------------------------------------------------

// The module always opens on its landing page, whatever was open when it was left.
void PublicSpeakingEvents::startMoveIn() {
  setPanelActive(panelPS, true);
  for (Object* page : pages()) setPanelActive(page, page == panelPSLanding);
  setPanelActive(objectOf(mainMenu), false);
  videoPlayer->stop();
  moveIn(panelPS);
  showCatalogueState(false);
  requestAbsentDocuments();
}

void PublicSpeakingEvents::goLanding() {
  moveOut(panelPS);
  startLanding(*this, "PublicSpeakingEvents");
}

void PublicSpeakingEvents::goPSLanding() {
  showCatalogueState(false);
  showOnly(panelPSLanding);
}

void PublicSpeakingEvents::goTOC() {
  showOnly(panelTOC);
  moveOut(objectOf(mainMenu));
  showCatalogueState(false);
  mainMenuTapped(0);
}

void PublicSpeakingEvents::goModule(int module) {
  currentModule = module;
  setPicture(PSModuleTitle, moduleTitlePicture(lang, module));
  showOnly(panelModule);
  setPanelActive(objectOf(mainMenu), true);
  moveIn(objectOf(mainMenu));
  mainMenuTapped(0);
  showCatalogueState(true);
}

void PublicSpeakingEvents::goSurvey() { showOnly(panelSurvey); }

void PublicSpeakingEvents::goQuestionnaire() { showOnly(panelQuestionnaire); }

// ---- the tab menu and the module's pages ---------------------------------------------------

void PublicSpeakingEvents::mainMenuTapped(int index) {
  setPicture(mainMenu, tabPicture(index));
  rewind(videoPlayer, VLSliderPlayTime);
  hideWebview();
  switch (index) {
    case 1: goTOC(); break;
    case 2: goLearningContent(); break;
    case 3: goVideoLecture(); break;
    case 4: goExercise(); break;
    case 5: goResource(); break;
    default: break;
  }
}

void PublicSpeakingEvents::goLearningContent() {
  openModulePage(panelLearningContent, PSLCModuleTitle, 2, "learningContent");
}

void PublicSpeakingEvents::goExercise() {
  openModulePage(panelExercise, PSEXModuleTitle, 4, "exercises");
}

void PublicSpeakingEvents::goResource() {
  openModulePage(panelResource, PSResModuleTitle, 5, "resources");
}

// One of the three page tabs takes the place of the module page and of the other tabs. Without
// a catalogue no page is loaded: the panel shows the catalogue message instead.
void PublicSpeakingEvents::openModulePage(Object* panel, Image* title, int tab,
                                          const std::string& key) {
  setPicture(mainMenu, tabPicture(tab));
  setPicture(title, moduleTitlePicture(lang, currentModule));
  setPanelActive(panel, true);
  if (contentJson.exists()) {
    placeWebview(PSLCWebviewRefRect);
    webview->load(modulePageUrl(key));
  }
  showOnly(panel);
  showCatalogueState(true);
}

void PublicSpeakingEvents::questionnaireLinkTapped(const std::string& field) {
  openTableLink(questionnaireJson, field, *runtime().platform().browser, webview,
                fullscreenWebviewRefRect, identity());
}

void PublicSpeakingEvents::surveyLinkTapped(const std::string& field) {
  openTableLink(surveyJson, field, *runtime().platform().browser, webview,
                fullscreenWebviewRefRect, identity());
}

void PublicSpeakingEvents::goVRPractice() {
  openServicePage(panelVRPractice, "speaking/vr_landing.php");
}

void PublicSpeakingEvents::goForum() { openServicePage(panelForum, "speaking/forum.php"); }

void PublicSpeakingEvents::openServicePage(Object* panel, const std::string& page) {
  setPanelActive(panel, true);
  placeWebview(PSVRWebviewRefRect);
  auto& service = runtime().context<ServiceClient>();
  webview->load(withIdentity(service.config().SiteBaseUrl + page, identity()));
  showOnly(panel);
  armBackGuard();
}

void PublicSpeakingEvents::placeWebview(RectTransform* rect) {
  webview->setReferenceRect(rect);
  webview->updateFrame();
}

void PublicSpeakingEvents::hideWebview() {
  webview->hide(Fade::No, Edge::None, webviewTransition);
}

// ---- the web views' messages ---------------------------------------------------------------

// Only a page of the service may start a practice or open the forum, as with every other
// command the views take.
void PublicSpeakingEvents::onWebViewMessage(WebView& view, const WebViewMessage& message) {
  if (message.scheme != "practice" && message.scheme != "forum") return;
  if (!isServicePage(view.url(), runtime().context<ServiceClient>().config())) {
    log::info("Command " + message.scheme + " ignored: it came from a page not of the service");
    return;
  }
  if (message.scheme == "practice") {
    if (message.path != "create") return;
    auto id = message.args.find("recordid");
    VRPracticeID = id == message.args.end() ? "" : id->second;
    log::info("xxxx" + VRPracticeID);
    start(requestPracticeRecord());
    goPreVR();
    return;
  }
  webview2->hide(Fade::No, Edge::None, webviewTransition);
  moveOut(panelVRPractice);
  goForum();
}

// ---- the pre-VR panel ----------------------------------------------------------------------

// The guard stays up without a timer while the panel and the VR scene are shown.
void PublicSpeakingEvents::goPreVR() {
  btnBackDisabled = true;
  backGuardTimed = false;
  ++backGuards;
  showPreVRMessage("");
  if (auto* preVR = getComponent<PSPreVREvents>()) preVR->startMoveIn();
  start(delayHideWebView2());
}

void PublicSpeakingEvents::leavePreVR() {
  btnBackDisabled = false;
  ++backGuards;
  if (auto* preVR = getComponent<PSPreVREvents>()) preVR->startMoveOut();
  webview->show(Fade::No, Edge::None, webviewTransition);
}

Step<> PublicSpeakingEvents::delayHideWebView2() {
  co_await wait(hideWebView2Delay);
  for (WebView* view : {webview2, webview})
    if (view) view->hide(Fade::Yes, Edge::None, webviewTransition);
}

// ---- the back button -----------------------------------------------------------------------

// From the open page to the one back leads to: the first row whose page is open decides. With
// none open (the landing page) back leaves the module.
void PublicSpeakingEvents::backTapped() {
  if (btnBackDisabled) {
    if (!backGuardTimed) armBackGuard();
    return;
  }
  using P = PublicSpeakingEvents;
  const std::pair<Object*, void (P::*)()> rows[] = {
      {panelTOC, &P::backToPSLanding},
      {panelQuestionnaire, &P::backToPSLanding},
      {panelSurvey, &P::backToPSLanding},
      {panelVRPractice, &P::backToPSLanding},
      {panelForum, &P::backToPSLanding},
      {panelModule, &P::goTOC},
      {panelLearningContent, &P::backFromModulePage},
      {panelVideoLecture, &P::backFromLecture},
      {panelExercise, &P::backFromModulePage},
      {panelResource, &P::backFromModulePage},
  };
  (this->*firstOpen(rows, &P::goLanding))();
  armBackGuard();
}

void PublicSpeakingEvents::backToPSLanding() {
  hideWebview();
  goPSLanding();
}

void PublicSpeakingEvents::backFromModulePage() {
  hideWebview();
  goModule(currentModule);
}

void PublicSpeakingEvents::backFromLecture() {
  goModule(currentModule);
  rewind(videoPlayer, VLSliderPlayTime);
}

void PublicSpeakingEvents::armBackGuard() {
  btnBackDisabled = true;
  backGuardTimed = true;
  start(delayEnableBtnBack(++backGuards));
}

// Only the latest guard's timer lifts it, and a press under a guard that has a timer starts no
// other: a stray timer would otherwise cut a later guard short and let a second back through.
Step<> PublicSpeakingEvents::delayEnableBtnBack(int guard) {
  co_await wait(backGuardSeconds);
  if (guard != backGuards) co_return;
  btnBackDisabled = false;
  backGuardTimed = false;
}

}  // namespace rehearse
