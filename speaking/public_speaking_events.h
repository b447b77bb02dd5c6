#pragma once
// The controller of the public speaking module's panels in the main scene. One class, split by
// subject: public_speaking_events.cpp (its scene table, start and frame hooks), navigation.cpp
// (the three documents, the panels each operation opens and closes, page links, the web views'
// messages, the pre-VR panel and the back button), practice_record.cpp (the practice record,
// its slides and what the VR scene leaves behind) and lecture_player.cpp (the lecture video).
#include <array>
#include <string>

#include "core/json.h"
#include "core/url_rules.h"
#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/device.h"
#include "platform/texture.h"
#include "platform/web_view.h"

namespace rehearse {

class Button;
class Canvas;
class Image;
class InterpretingEvents;
class RawImage;
class RectTransform;
class Slider;
class Text;
class VideoPlayer;
class WebView;

class PublicSpeakingEvents : public Component {
 public:
  // ---- set in the scene ----
  InterpretingEvents* IE = nullptr;
  Object* panelPS = nullptr;
  Canvas* canvas = nullptr;
  Object* panelLoading = nullptr;
  Image* mainMenu = nullptr;
  WebView* webview = nullptr;
  WebView* webview2 = nullptr;

  VideoPlayer* videoPlayer = nullptr;
  Object* FSVideo = nullptr;
  RawImage* FSVideoRawImage = nullptr;
  RawImage* videoLectureRawImage = nullptr;
  Image* VLModuleTitle = nullptr;
  RectTransform* VLVideoControls = nullptr;
  Button* VLBtnPlayPause = nullptr;
  Button* VLBtnHalfSpeed = nullptr;
  Button* VLBtnNormalSpeed = nullptr;
  Button* VLBtnFastSpeed = nullptr;
  Button* VLBtnFullscreen = nullptr;
  Slider* VLSliderPlayTime = nullptr;

  RectTransform* fullscreenWebviewRefRect = nullptr;
  RectTransform* PSLCWebviewRefRect = nullptr;
  RectTransform* PSVRWebviewRefRect = nullptr;

  Object* panelPSLanding = nullptr;
  RectTransform* landingScrollView = nullptr;
  RectTransform* landingScrollContentView = nullptr;
  Image* landingScrollContentViewImage = nullptr;
  Object* panelTOC = nullptr;
  RectTransform* TOCScrollView = nullptr;
  RectTransform* TOCScrollContentView = nullptr;
  Image* TOCScrollContentViewImage = nullptr;
  Object* panelModule = nullptr;
  Image* PSModuleTitle = nullptr;
  Object* panelLearningContent = nullptr;
  Image* PSLCModuleTitle = nullptr;
  Object* panelVideoLecture = nullptr;
  Object* panelExercise = nullptr;
  Image* PSEXModuleTitle = nullptr;
  Object* panelResource = nullptr;
  Image* PSResModuleTitle = nullptr;
  Object* panelQuestionnaire = nullptr;
  Object* panelSurvey = nullptr;
  Object* panelVRPractice = nullptr;
  Object* panelForum = nullptr;
  // Says why the module's pages cannot open while the catalogue could not be loaded.
  Text* noCatalogueMsg = nullptr;
  // On the pre-VR panel: why the practice is not ready (record unusable, slides missing).
  Text* preVRMessage = nullptr;
  // The pre-VR panel's start, and the grey over it while the practice cannot be entered.
  Button* btnStartVR = nullptr;
  Object* startVRGreyed = nullptr;

  // ---- state ----
  std::string lang = "EN";
  int currentModule = 1;
  // Each absent until its first successful load.
  Json contentJson;
  Json questionnaireJson;
  Json surveyJson;
  Json VRPracticeJson;
  std::string VRPracticeID;
  int noOfFilesToDownload = 0;
  int noOfFilesDownloaded = 0;
  // Slide downloads that ended without a usable picture.
  int noOfFilesMissing = 0;
  // Counts the practices asked for; only the latest one's replies are used.
  int practiceRun = 0;
  bool btnBackDisabled = false;
  // Counts the back guards set; the timer of the latest one lifts it.
  int backGuards = 0;
  // The guard up now has a timer (the pre-VR panel's has none).
  bool backGuardTimed = false;
  bool UIIsSet = false;

  // ---- the lecture player ----
  bool setVideoAspectRatio = false;
  int counter = 0;
  DeviceOrientation lastOrientation1 = DeviceOrientation::Unknown;

  void onStart() override;
  void onUpdate() override;
  void onGui() override;
  double restsUntil() const override;

  // Bound to controls in the scene, or called by the other controllers.
  void startMoveIn();
  void goLanding();
  void goPSLanding();
  void goTOC();
  void goModule(int module);
  void mainMenuTapped(int index);
  void goLearningContent();
  void goExercise();
  void goResource();
  void goSurvey();
  void goQuestionnaire();
  void questionnaireLinkTapped(const std::string& field);
  void surveyLinkTapped(const std::string& field);
  void goVRPractice();
  void goForum();
  void backTapped();
  void goPreVR();
  void leavePreVR();

  void goVideoLecture();
  void playPauseTapped();
  void onSliderBeginDrag();
  void onSliderEndDrag();
  void speedTapped(float speed);
  void setFullScreenVideo();
  void leaveFullScreenVideo();

  void setUI();

  // The page URL rule of the module's pages: "baseURL" + path, the no-content page for an
  // empty path, then the identity.
  std::string modulePageUrl(const std::string& key) const;
  Identity identity() const;

  static void describe(ComponentTable<PublicSpeakingEvents>& t);

 private:
  Step<> requestWebContents(int type);
  void requestAbsentDocuments();
  void showCatalogueState(bool onModulePage);
  void onWebViewMessage(WebView& view, const WebViewMessage& message);
  void openModulePage(Object* panel, Image* title, int tab, const std::string& key);
  void openServicePage(Object* panel, const std::string& page);
  void placeWebview(RectTransform* rect);
  void hideWebview();
  // The module's pages, one shown at a time: its landing page and the pages it links, the
  // table of contents, a module's home and the pages of its menu.
  std::array<Object*, 11> pages() const;
  void showOnly(Object* page);
  void backToPSLanding();
  void backFromModulePage();
  void backFromLecture();
  void armBackGuard();
  Step<> delayEnableBtnBack(int guard);
  Step<> delayHideWebView2();

  Step<> requestPracticeRecord();
  void forgetEarlierPractice();
  void setStartUsable(bool usable);
  bool storeHandOff(const Json& gallery);
  Step<> downloadFiles(std::string basePath, int index, std::string extension, int run);
  void slideEnded();
  void showPreVRMessage(const std::string& text);
  void exitValuesWork();
  bool exitValuesOwed() const;
  Step<> PSVRExitAction();

  void videoPlayerWork();
  void lectureFailed();
  void sizeSurfacesFor(const Texture& frame);
  void orientationWork();
  Step<> resumePlayVideo();
};

}  // namespace rehearse
