/*
 * Sets up the public speaking module when its scene loads and drives it from then on. At start it
 * wires both web views to one message handler, moves the pages out of view and sends off the
 * document requests without waiting for them. After that each frame runs the video, orientation
 * and VR exit work in turn, all on the members the scene has bound through the table at the end.
 * The layout is scaled separately, in place, with UIIsSet recording that it has been done.
 */
#include "speaking/public_speaking_events.h"

#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {

// Once per load of the main scene: the module stays hidden until the landing panel opens it,
// and its documents are on their way by then.
void PublicSpeakingEvents::onStart() {
  for (WebView* view : {webview, webview2}) {
    if (!view) continue;
    for (const char* scheme : {"practice", "forum"}) view->addUrlScheme(scheme);
    // The lambda holds its own copy of the view pointer, so the shared handler can tell which web
    // view sent the message and the copy outlives the loop.
    view->messageReceived.connect(
        *this, [this, view](const WebViewMessage& message) { onWebViewMessage(*view, message); });
  }
  moveOut(panelPS);
  // The landing page is skipped and keeps its place inside the module, while the other pages start
  // moved out.
  for (Object* page : pages())
    if (page != panelPSLanding) moveOut(page);
  setPanelActive(FSVideo, false);
  // The three requests run side by side, so their documents can arrive in any order, and code
  // reading them must allow for one that is still absent.
  for (int type : {1, 2, 3}) start(requestWebContents(type));
  videoPlayer->failed.connect(*this, [this](const std::string&) { lectureFailed(); });
}

void PublicSpeakingEvents::onUpdate() {
  videoPlayerWork();
  orientationWork();
  // Runs every frame but acts once per exit value: it clears the value, or turns save into
  // pendingSave, before going on, so the next frame finds nothing to repeat.
  exitValuesWork();
}

void PublicSpeakingEvents::onGui() { setUIAtFirstPortraitLayout(*this); }

// The layout is designed for a 1284-wide canvas; the scroll views reach to the screen's foot.
void PublicSpeakingEvents::setUI() {
  float s = widthFactor(*canvas);
  for (RectTransform* view : {landingScrollView, TOCScrollView}) {
    if (!view) continue;
    scaleY(*view, s);
    // The height is the canvas height plus the view's offset, which is negative below the top
    // edge: with s at 0.5, a width of 1284 becomes 642, and an offset of -300 on a canvas 2000
    // high gives 1700. It is read after scaleY, so keep that order.
    view->sizeDelta = {s * view->sizeDelta.x,
                       float(canvas->pixelHeight) + view->anchoredPosition.y};
  }
  auto contents = {std::pair{landingScrollContentViewImage, landingScrollContentView},
                   std::pair{TOCScrollContentViewImage, TOCScrollContentView}};
  for (auto [image, content] : contents) {
    RectTransform* rect = image ? image->getComponent<RectTransform>() : nullptr;
    if (!rect) continue;
    scaleSize(*rect, s);
    // The content copies the picture's size after scaling, so the scrollable area matches what is
    // drawn; copied earlier, it would keep the unscaled size.
    if (content) content->sizeDelta = rect->sizeDelta;
  }
  if (RectTransform* menu = mainMenu->getComponent<RectTransform>()) {
    scaleSize(*menu, s);
    scaleY(*menu, s);
  }
  // Sizes above are multiplied by s in place, so a second pass would scale the scaled values
  // again; at 0.5 a width would end at a quarter.
  UIIsSet = true;
}

void PublicSpeakingEvents::describe(ComponentTable<PublicSpeakingEvents>& t) {
  using P = PublicSpeakingEvents;
  // Each string is the name under which the scene reaches a member, so renaming one here means
  // renaming it in the scene too. Working state such as currentModule is not listed and cannot be
  // set through this table.
  t.field("IE", &P::IE)
      .field("panelPS", &P::panelPS)
      .field("canvas", &P::canvas)
      .field("panelLoading", &P::panelLoading)
      .field("mainMenu", &P::mainMenu)
      .field("webview", &P::webview)
      .field("webview2", &P::webview2)
      .field("videoPlayer", &P::videoPlayer)
      .field("FSVideo", &P::FSVideo)
      .field("FSVideoRawImage", &P::FSVideoRawImage)
      .field("videoLectureRawImage", &P::videoLectureRawImage)
      .field("VLModuleTitle", &P::VLModuleTitle)
      .field("VLVideoControls", &P::VLVideoControls)
      .field("VLBtnPlayPause", &P::VLBtnPlayPause)
      .field("VLBtnHalfSpeed", &P::VLBtnHalfSpeed)
      .field("VLBtnNormalSpeed", &P::VLBtnNormalSpeed)
      .field("VLBtnFastSpeed", &P::VLBtnFastSpeed)
      .field("VLBtnFullscreen", &P::VLBtnFullscreen)
      .field("VLSliderPlayTime", &P::VLSliderPlayTime)
      .field("fullscreenWebviewRefRect", &P::fullscreenWebviewRefRect)
      .field("PSLCWebviewRefRect", &P::PSLCWebviewRefRect)
      .field("PSVRWebviewRefRect", &P::PSVRWebviewRefRect)
      .field("panelPSLanding", &P::panelPSLanding)
      .field("landingScrollView", &P::landingScrollView)
      .field("landingScrollContentView", &P::landingScrollContentView)
      .field("landingScrollContentViewImage", &P::landingScrollContentViewImage)
      .field("panelTOC", &P::panelTOC)
      .field("TOCScrollView", &P::TOCScrollView)
      .field("TOCScrollContentView", &P::TOCScrollContentView)
      .field("TOCScrollContentViewImage", &P::TOCScrollContentViewImage)
      .field("panelModule", &P::panelModule)
      .field("PSModuleTitle", &P::PSModuleTitle)
      .field("panelLearningContent", &P::panelLearningContent)
      .field("PSLCModuleTitle", &P::PSLCModuleTitle)
      .field("panelVideoLecture", &P::panelVideoLecture)
      .field("panelExercise", &P::panelExercise)
      .field("PSEXModuleTitle", &P::PSEXModuleTitle)
      .field("panelResource", &P::panelResource)
      .field("PSResModuleTitle", &P::PSResModuleTitle)
      .field("panelQuestionnaire", &P::panelQuestionnaire)
      .field("panelSurvey", &P::panelSurvey)
      .field("panelVRPractice", &P::panelVRPractice)
      .field("panelForum", &P::panelForum)
      .field("noCatalogueMsg", &P::noCatalogueMsg)
      .field("preVRMessage", &P::preVRMessage)
      .field("btnStartVR", &P::btnStartVR)
      .field("startVRGreyed", &P::startVRGreyed)
      .op("startMoveIn", &P::startMoveIn)
      .op("goLanding", &P::goLanding)
      .op("goPSLanding", &P::goPSLanding)
      .op("goTOC", &P::goTOC)
      .op("goModule", &P::goModule)
      .op("mainMenuTapped", &P::mainMenuTapped)
      .op("goLearningContent", &P::goLearningContent)
      .op("goVideoLecture", &P::goVideoLecture)
      .op("goExercise", &P::goExercise)
      .op("goResource", &P::goResource)
      .op("goSurvey", &P::goSurvey)
      .op("goQuestionnaire", &P::goQuestionnaire)
      .op("questionnaireLinkTapped", &P::questionnaireLinkTapped)
      .op("surveyLinkTapped", &P::surveyLinkTapped)
      .op("goVRPractice", &P::goVRPractice)
      .op("goForum", &P::goForum)
      .op("backTapped", &P::backTapped)
      .op("leavePreVR", &P::leavePreVR)
      .op("playPauseTapped", &P::playPauseTapped)
      .op("onSliderBeginDrag", &P::onSliderBeginDrag)
      .op("onSliderEndDrag", &P::onSliderEndDrag)
      .op("speedTapped", &P::speedTapped)
      .op("setFullScreenVideo", &P::setFullScreenVideo)
      .op("leaveFullScreenVideo", &P::leaveFullScreenVideo);
}

}  // namespace rehearse
