/*
 * Readies the module while it is still out of sight, and gives the scene its names for the
 * module's fields and operations. The scene's objects have to be in the fields before onStart
 * runs, since onStart hides panels and connects to the video player through them. It settles the
 * language, parks the panels and sends for the documents without waiting for them. Layout is left
 * to onGui, which waits for a portrait screen. The language and the panel states set here are what
 * startMoveIn and goModule later build on.
 */
#include "interpreting/interpreting_events.h"

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "entry/layout_scale.h"
#include "entry/panels.h"
#include "speech/speech_to_text.h"

namespace rehearse {

// Once per load of the main scene: the module stays hidden until the landing panel opens it,
// and its documents are on their way by then.
void InterpretingEvents::onStart() {
  PrefsStore& store = runtime().context<PrefsStore>();
  // This replaces the member's initial "EN" with whatever is stored, so an empty result has to be
  // dealt with before anything uses lang.
  lang = store.getString(prefs::language);
  // Picture paths begin with the language: for module 2, "EN" gives "EN/interpretingTitleM2",
  // while an empty value would give "/interpretingTitleM2". The default is therefore put in the
  // member and also stored and saved, so that other readers of the same key find "EN" rather than
  // nothing.
  if (lang.empty()) {
    lang = "EN";
    store.setString(prefs::language, lang);
    store.save();
  }
  // Besides the module's root, these are overlays that pages() does not list. startMoveIn resets
  // only the pages and the bottom menu, so an overlay the scene had left switched on would still
  // be on when the module opens.
  for (Object* panel :
       {panelInterpreting, panelNonVRReady, panelEndNonVR, panelRemoveRecording, FSVideo})
    setPanelActive(panel, false);
  // Parks the panels that are later brought in by an animation: startMoveIn moves in the root and
  // goModule moves in the module's home. The root is both inactive and moved out after this, which
  // is why startMoveIn activates it before moving it in.
  for (Object* panel : {panelInterpreting, panelTOC, panelModule}) moveOut(panel);
  // Three separate steps, none of them waited for, so nothing below may count on a document being
  // there. One that fails to load stays absent without holding up the others, and startMoveIn
  // calls requestAbsentDocuments each time the module is entered.
  for (int type : {1, 2, 3}) start(requestWebContents(type));
  // Looked for here, before a practice of this scene can leave a mark of its own, so that what is
  // found belongs to earlier work. The finds wait in staleMarks, and an upload taken up from them
  // carries the resumed flag.
  findStaleMarks();
  // The lecture, the introduction and the full-screen surface share this one player, so a single
  // connection made at start reports a failure from whichever of them is showing. Connecting again
  // for each video would report one failure several times.
  if (videoPlayer)
    videoPlayer->failed.connect(*this, [this](const std::string& reason) { videoFailed(reason); });
}

// The layout pass cannot simply be part of onStart, because the phone may be held sideways when
// the scene loads. Asking here lets it wait for as long as that takes.
void InterpretingEvents::onGui() {
  // The flag is tested first, so once the layout is done a call costs one comparison and the
  // orientation is no longer asked for. Until then a landscape call changes nothing and the next
  // call tries again.
  if (!UIIsSet && inPortrait(runtime())) setUI();
}

// registerInterpretingComponents hands this function to the registry together with the type. It is
// static because it describes the class through member pointers and needs no instance.
void InterpretingEvents::describe(ComponentTable<InterpretingEvents>& t) {
  using I = InterpretingEvents;
  // Each string is the name the scene uses, and the member pointer beside it is where that name
  // leads. Renaming a member in C++ is harmless while its string stays, but changing a string cuts
  // off the scenes that use it, so odd spellings such as "toogleLanguage" and
  // "canelDeleteSavedRecording" have to stay as they are. A pointer field the scene does not set
  // keeps its nullptr. The operations take no argument or a single int, float or string.
  t.field("canvas", &I::canvas)
      .field("panelLoading", &I::panelLoading)
      .field("panelInterpreting", &I::panelInterpreting)
      .field("topBar", &I::topBar)
      .field("btnBack", &I::btnBack)
      .field("webview", &I::webview)
      .field("fullscreenWebviewRefRect", &I::fullscreenWebviewRefRect)
      .field("videoPlayer", &I::videoPlayer)
      .field("panelTOC", &I::panelTOC)
      .field("toogleLanguage", &I::toogleLanguage)
      .field("scrollView", &I::scrollView)
      .field("scrollContentView", &I::scrollContentView)
      .field("scrollContentViewImage", &I::scrollContentViewImage)
      .field("panelModule", &I::panelModule)
      .field("moduleTitle", &I::moduleTitle)
      .field("moduleScrollView", &I::moduleScrollView)
      .field("moduleScrollContentView", &I::moduleScrollContentView)
      .field("moduleScrollContentViewImage", &I::moduleScrollContentViewImage)
      .field("noCatalogueMsg", &I::noCatalogueMsg)
      .field("mainMenu", &I::mainMenu)
      .field("mainMenuButton1", &I::mainMenuButton1)
      .field("mainMenuButton2", &I::mainMenuButton2)
      .field("mainMenuButton3", &I::mainMenuButton3)
      .field("mainMenuButton4", &I::mainMenuButton4)
      .field("mainMenuButton5", &I::mainMenuButton5)
      .field("panelLearningContent", &I::panelLearningContent)
      .field("LCModuleTitle", &I::LCModuleTitle)
      .field("titleLC", &I::titleLC)
      .field("btnExample1", &I::btnExample1)
      .field("btnExample2", &I::btnExample2)
      .field("btnGlossary2", &I::btnGlossary2)
      .field("btnSTTT", &I::btnSTTT)
      .field("LCWebviewBorder", &I::LCWebviewBorder)
      .field("exampleWebviewBorder", &I::exampleWebviewBorder)
      .field("LCWebviewRefRect", &I::LCWebviewRefRect)
      .field("exampleWebviewRefRect", &I::exampleWebviewRefRect)
      .field("panelForum", &I::panelForum)
      .field("forumModuleTitle", &I::forumModuleTitle)
      .field("titleForum", &I::titleForum)
      .field("forumWebviewRefRect", &I::forumWebviewRefRect)
      .field("panelPractice", &I::panelPractice)
      .field("practiceTitle", &I::practiceTitle)
      .field("practiceModuleTitle", &I::practiceModuleTitle)
      .field("practiceScrollView", &I::practiceScrollView)
      .field("practiceScrollContentView", &I::practiceScrollContentView)
      .field("panelPracticeIcons", &I::panelPracticeIcons)
      .field("panelAnswers", &I::panelAnswers)
      .field("answersWebviewRefRect", &I::answersWebviewRefRect)
      .field("panelGlossary", &I::panelGlossary)
      .field("glossaryWebviewRefRect", &I::glossaryWebviewRefRect)
      .field("btnEx1", &I::btnEx1)
      .field("btnEx2", &I::btnEx2)
      .field("btnEx3", &I::btnEx3)
      .field("btnElementary", &I::btnElementary)
      .field("btnAdvanced", &I::btnAdvanced)
      .field("btnVR", &I::btnVR)
      .field("btnNonVR", &I::btnNonVR)
      .field("btnIntro", &I::btnIntro)
      .field("btnGlossary", &I::btnGlossary)
      .field("btnAnswers", &I::btnAnswers)
      .field("btnSavedRecording", &I::btnSavedRecording)
      .field("panelVideoLecture", &I::panelVideoLecture)
      .field("videoLectureRawImage", &I::videoLectureRawImage)
      .field("VLModuleTitle", &I::VLModuleTitle)
      .field("VLVideoControls", &I::VLVideoControls)
      .field("VLBtnPlayPause", &I::VLBtnPlayPause)
      .field("VLBtnHalfSpeed", &I::VLBtnHalfSpeed)
      .field("VLBtnFastSpeed", &I::VLBtnFastSpeed)
      .field("VLBtnFullscreen", &I::VLBtnFullscreen)
      .field("panelIntro", &I::panelIntro)
      .field("introRawImage", &I::introRawImage)
      .field("introVideoControls", &I::introVideoControls)
      .field("introBtnPlayPause", &I::introBtnPlayPause)
      .field("introBtnHalfSpeed", &I::introBtnHalfSpeed)
      .field("introBtnFastSpeed", &I::introBtnFastSpeed)
      .field("introBtnFullscreen", &I::introBtnFullscreen)
      .field("nonVRRawImage", &I::nonVRRawImage)
      .field("nonVRVideoControls", &I::nonVRVideoControls)
      .field("nonVRBtnFullscreen", &I::nonVRBtnFullscreen)
      .field("panelNonVR", &I::panelNonVR)
      .field("panelNonVRReady", &I::panelNonVRReady)
      .field("panelEndNonVR", &I::panelEndNonVR)
      .field("FSVideo", &I::FSVideo)
      .field("FSVideoRawImage", &I::FSVideoRawImage)
      .field("VLSliderPlayTime", &I::VLSliderPlayTime)
      .field("introSliderPlayTime", &I::introSliderPlayTime)
      .field("nonVRSliderPlayTime", &I::nonVRSliderPlayTime)
      .field("panelSavedRecording", &I::panelSavedRecording)
      .field("savedRecordingCell", &I::savedRecordingCell)
      .field("cellRefRect", &I::cellRefRect)
      .field("panelRemoveRecording", &I::panelRemoveRecording)
      .field("panelQuestionnaire", &I::panelQuestionnaire)
      .field("panelSurvey", &I::panelSurvey)
      .field("imageRecording", &I::imageRecording)
      .field("speechRecognizer", &I::speechRecognizer)
      .field("uploadProblemMsg", &I::uploadProblemMsg)
      .field("outboxRow", &I::outboxRow)
      .field("outboxRowText", &I::outboxRowText)
      .field("outboxSendAgainText", &I::outboxSendAgainText)
      .field("titleSavedRecording", &I::titleSavedRecording)
      .field("removeRecordingBG", &I::removeRecordingBG)
      .field("noSavedRecordingMsg", &I::noSavedRecordingMsg)
      .field("questionnaireContent", &I::questionnaireContent)
      .field("surveyContent", &I::surveyContent)
      .field("btnQuestionnaire", &I::btnQuestionnaire)
      .field("btnSurvey", &I::btnSurvey)
      .field("nonVRInstruction", &I::nonVRInstruction)
      .field("nonVREndInstruction", &I::nonVREndInstruction)
      .field("VLTitle", &I::VLTitle)
      .field("titleIntro", &I::titleIntro)
      .field("titleGlossary", &I::titleGlossary)
      .field("titleSTTT", &I::titleSTTT)
      .field("btnSTTTx", &I::btnSTTTx)
      .field("btnAssessForm", &I::btnAssessForm)
      .field("preVRBG", &I::preVRBG)
      .field("VLBtnNormalSpeed", &I::VLBtnNormalSpeed)
      .field("introBtnNormalSpeed", &I::introBtnNormalSpeed)
      .op("startMoveIn", &I::startMoveIn)
      .op("goLanding", &I::goLanding)
      .op("goTOC", &I::goTOC)
      .op("goModule", &I::goModule)
      .op("mainMenuTapped", &I::mainMenuTapped)
      .op("goLearningContent", &I::goLearningContent)
      .op("goExample", &I::goExample)
      .op("goForum", &I::goForum)
      .op("goAnswers", &I::goAnswers)
      .op("goMainGlossary", &I::goMainGlossary)
      .op("backTapped", &I::backTapped)
      .op("changeLanguage", &I::changeLanguage)
      .op("goVideoLecture", &I::goVideoLecture)
      .op("goIntro", &I::goIntro)
      .op("speedTapped", &I::speedTapped)
      .op("playPauseTapped", &I::playPauseTapped)
      .op("onSliderBeginDrag", &I::onSliderBeginDrag)
      .op("onSliderEndDrag", &I::onSliderEndDrag)
      .op("onSliderEndDrag2", &I::onSliderEndDrag2)
      .op("setFullScreenVideo", &I::setFullScreenVideo)
      .op("goPractice", &I::goPractice)
      .op("setLevel", &I::setLevel)
      .op("setEx", &I::setEx)
      .op("goPreVR", &I::goPreVR)
      .op("leavePreVR", &I::leavePreVR)
      .op("goSavedRecording", &I::goSavedRecording)
      .op("playSavedRecording", &I::playSavedRecording)
      .op("deleteSavedRecording", &I::deleteSavedRecording)
      .op("canelDeleteSavedRecording", &I::canelDeleteSavedRecording)
      .op("confirmDeleteSaveRecording", &I::confirmDeleteSaveRecording)
      .op("postRecordingToForum", &I::postRecordingToForum)
      .op("showVoiceAnalysis", &I::showVoiceAnalysis)
      .op("playAudioWithURL", &I::playAudioWithURL)
      .op("goDownloadFileAndShare", &I::goDownloadFileAndShare)
      .op("sendAgain", &I::sendAgain)
      .op("goNonVR", &I::goNonVR)
      .op("nonVRStart", &I::nonVRStart)
      .op("nonVRCanel", &I::nonVRCanel)
      .op("nonVRRetry", &I::nonVRRetry)
      .op("nonVRSave", &I::nonVRSave)
      .op("PSVRSave", &I::PSVRSave)
      .op("OnPartialResult", &I::OnPartialResult)
      .op("OnResult", &I::OnResult)
      .op("OnFinished", &I::OnFinished)
      .op("OnError", &I::OnError)
      .op("goQuestionnaire", &I::goQuestionnaire)
      .op("goSurvey", &I::goSurvey)
      .op("questionnaireLinkTapped", &I::questionnaireLinkTapped)
      .op("surveyLinkTapped", &I::surveyLinkTapped)
      .op("goGlossary", &I::goGlossary)
      .op("goSTTT", &I::goSTTT)
      .op("downloadSTTT", &I::downloadSTTT)
      .op("downloadAssessForm", &I::downloadAssessForm);
}

}  // namespace rehearse
