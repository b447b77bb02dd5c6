#pragma once
// The controller of the interpreting module's panels in the main scene. One class, split by
// subject: interpreting_events.cpp (its scene table, start and frame hooks), catalogue.cpp
// (the three documents, the selection state and the URL rules), navigation.cpp (which panels
// each operation opens and closes, the back button and its guard) and images_and_layout.cpp
// (the language, the localised pictures and the one-time layout pass), players.cpp (the one
// video player behind the lecture, introduction and full-screen surfaces), practice_selection.cpp
// (the practice panel's buttons and the VR hand-off), saved_recordings.cpp (the list of the
// user's recordings and what each cell does with one), non_vr_practice.cpp (recording beside
// the source video), transcription_and_upload.cpp (the transcript and the uploads, VR
// recordings' included), outbox_row.cpp (uploads that did not arrive, kept and sent again) and
// links_and_downloads.cpp (questionnaires, surveys, documents).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/recording_encoder.h"
#include "core/json.h"
#include "core/url_rules.h"
#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/step.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/texture.h"

namespace rehearse {

class Button;
class Canvas;
struct Reply;
struct UploadForm;
struct SentUpload;
enum class ResendScope;
class Image;
class RawImage;
class RectTransform;
class Slider;
class SpeechToText;
class Text;
class VideoPlayer;
class WebView;

class InterpretingEvents : public Component {
 public:
  // ---- set in the scene ----
  Canvas* canvas = nullptr;
  Object* panelLoading = nullptr;
  Object* panelInterpreting = nullptr;
  Image* topBar = nullptr;
  Button* btnBack = nullptr;
  WebView* webview = nullptr;
  RectTransform* fullscreenWebviewRefRect = nullptr;
  VideoPlayer* videoPlayer = nullptr;

  Object* panelTOC = nullptr;
  Image* toogleLanguage = nullptr;
  RectTransform* scrollView = nullptr;
  RectTransform* scrollContentView = nullptr;
  Image* scrollContentViewImage = nullptr;

  Object* panelModule = nullptr;
  Image* moduleTitle = nullptr;
  RectTransform* moduleScrollView = nullptr;
  RectTransform* moduleScrollContentView = nullptr;
  Image* moduleScrollContentViewImage = nullptr;
  // Says why the module has no pages while the catalogue could not be loaded.
  Text* noCatalogueMsg = nullptr;
  Image* mainMenu = nullptr;
  Object* mainMenuButton1 = nullptr;
  Object* mainMenuButton2 = nullptr;
  Object* mainMenuButton3 = nullptr;
  Object* mainMenuButton4 = nullptr;
  Object* mainMenuButton5 = nullptr;

  Object* panelLearningContent = nullptr;
  Image* LCModuleTitle = nullptr;
  Image* titleLC = nullptr;
  Button* btnExample1 = nullptr;
  Button* btnExample2 = nullptr;
  Object* btnGlossary2 = nullptr;
  Object* btnSTTT = nullptr;
  Image* LCWebviewBorder = nullptr;
  Image* exampleWebviewBorder = nullptr;
  RectTransform* LCWebviewRefRect = nullptr;
  RectTransform* exampleWebviewRefRect = nullptr;

  Object* panelForum = nullptr;
  Image* forumModuleTitle = nullptr;
  Image* titleForum = nullptr;
  RectTransform* forumWebviewRefRect = nullptr;

  Object* panelPractice = nullptr;
  Image* practiceTitle = nullptr;
  Image* practiceModuleTitle = nullptr;
  RectTransform* practiceScrollView = nullptr;
  RectTransform* practiceScrollContentView = nullptr;
  Object* panelPracticeIcons = nullptr;
  Object* panelAnswers = nullptr;
  RectTransform* answersWebviewRefRect = nullptr;
  Object* panelGlossary = nullptr;
  RectTransform* glossaryWebviewRefRect = nullptr;
  Button* btnEx1 = nullptr;
  Button* btnEx2 = nullptr;
  Button* btnEx3 = nullptr;
  Button* btnElementary = nullptr;
  Button* btnAdvanced = nullptr;
  Button* btnVR = nullptr;
  Button* btnNonVR = nullptr;
  Button* btnIntro = nullptr;
  Button* btnGlossary = nullptr;
  Button* btnAnswers = nullptr;
  Button* btnSavedRecording = nullptr;

  Object* panelVideoLecture = nullptr;
  RawImage* videoLectureRawImage = nullptr;
  Image* VLModuleTitle = nullptr;
  RectTransform* VLVideoControls = nullptr;
  Button* VLBtnPlayPause = nullptr;
  Button* VLBtnHalfSpeed = nullptr;
  Button* VLBtnFastSpeed = nullptr;
  Button* VLBtnFullscreen = nullptr;
  Object* panelIntro = nullptr;
  RawImage* introRawImage = nullptr;
  RectTransform* introVideoControls = nullptr;
  Button* introBtnPlayPause = nullptr;
  Button* introBtnHalfSpeed = nullptr;
  Button* introBtnFastSpeed = nullptr;
  Button* introBtnFullscreen = nullptr;
  RawImage* nonVRRawImage = nullptr;
  RectTransform* nonVRVideoControls = nullptr;
  Button* nonVRBtnFullscreen = nullptr;
  RawImage* FSVideoRawImage = nullptr;
  Object* panelNonVR = nullptr;
  Object* panelNonVRReady = nullptr;
  Object* panelEndNonVR = nullptr;
  // Over the ready overlay while the practice cannot start (no source video, no microphone):
  // what is wrong, Retry and Cancel.
  Object* panelNonVRProblem = nullptr;
  Text* nonVRProblemText = nullptr;
  Text* nonVRRetryLabel = nullptr;
  Text* nonVRCancelLabel = nullptr;
  Object* FSVideo = nullptr;
  Slider* VLSliderPlayTime = nullptr;
  Slider* introSliderPlayTime = nullptr;
  Slider* nonVRSliderPlayTime = nullptr;
  Object* panelSavedRecording = nullptr;
  Object* savedRecordingCell = nullptr;
  RectTransform* cellRefRect = nullptr;
  Object* panelRemoveRecording = nullptr;
  Object* panelQuestionnaire = nullptr;
  Object* panelSurvey = nullptr;
  Image* imageRecording = nullptr;
  SpeechToText* speechRecognizer = nullptr;
  // Says why a recording could not be transcribed and uploaded; shown for a few seconds.
  Text* uploadProblemMsg = nullptr;
  // The saved-recordings list's row of recordings kept on the phone (outbox_row.cpp).
  Object* outboxRow = nullptr;
  Text* outboxRowText = nullptr;
  Text* outboxSendAgainText = nullptr;

  // Localised pictures of the panels that the later parts of the module fill.
  Image* titleSavedRecording = nullptr;
  Image* removeRecordingBG = nullptr;
  Text* noSavedRecordingMsg = nullptr;
  Image* questionnaireContent = nullptr;
  Image* surveyContent = nullptr;
  // The module home's controls that open the two link panels.
  Image* btnQuestionnaire = nullptr;
  Image* btnSurvey = nullptr;
  Image* nonVRInstruction = nullptr;
  Image* nonVREndInstruction = nullptr;
  Image* VLTitle = nullptr;
  Image* titleIntro = nullptr;
  Image* titleGlossary = nullptr;
  Image* titleSTTT = nullptr;
  Image* btnSTTTx = nullptr;
  Image* btnAssessForm = nullptr;
  Image* preVRBG = nullptr;
  Image* VLBtnNormalSpeed = nullptr;
  Image* introBtnNormalSpeed = nullptr;

  // ---- documents, each absent until its first successful load ----
  Json contentJson;
  Json questionnaireJson;
  Json surveyJson;

  // ---- selection state ----
  int currentModule = 0;
  std::string currentLevel = "elementary";
  std::string currentEx = "ex1";
  int currentExample = 1;
  std::string lang = "EN";

  // ---- navigation state ----
  bool btnBackDisabled = false;
  bool UIIsSet = false;
  bool voiceRecording = false;
  // The saved-recording cells on show; a destroyed cell leaves the list.
  std::vector<Object*> cells;
  float originalContentHeight = 0;
  // The transcript being built; emptied at the start of every transcription.
  std::string speechText;
  // The last reply of the saved-record check, kept until the next one.
  Json savedRecordingJson;
  // Checks started so far, and the one whose reply `savedRecordingJson` holds.
  int savedRecordChecks = 0;
  int savedRecordsShown = 0;
  // The record that the delete confirmation is about.
  std::string recordID;
  // Upload messages shown so far; only the last one's timer hides the message.
  int uploadMessagesShown = 0;
  // Which upload the transcription under way is for: one at a time, each by its own form,
  // whatever marks other flows have left. `resumed`: left by a run of the app that ended
  // before it was kept, and taken up at this run's start. `saved`: the non-VR practice's own
  // save, whose outcome says whether "presentation0.mp3" is this practice (a save that wrote
  // nothing, on a full disk, leaves an earlier practice's file there) and what its bytes are.
  enum class UploadKind { nonVR, pendingVR, speaking };
  struct Transcription {
    UploadKind kind = UploadKind::nonVR;
    bool resumed = false;
    std::optional<SharedCompletion<Result<SavedRecording>>> saved;
  };
  std::optional<Transcription> transcribing;
  // Marks that the last run left half done, seen at this run's start and taken up one by one.
  std::vector<UploadKind> staleMarks;
  // Where the scene put the no-recording message; the outbox row moves it down.
  std::optional<float> noRecordingMsgY;

  // ---- the video player ----
  // A new video was started: its first played frame sizes the surfaces.
  bool setVideoAspectRatio = false;
  // Frames counted while the video plays; 0 while it does not.
  int counter = 0;
  DeviceOrientation lastOrientation = DeviceOrientation::Unknown;

  void onStart() override;
  void onUpdate() override;
  void onGui() override;
  double restsUntil() const override;

  // Bound to controls in the scene, or called by the other controllers.
  void startMoveIn();
  void goLanding();
  void goTOC();
  void goModule(int module);
  void mainMenuTapped(int index);
  void goLearningContent(int unused);
  void goExample(int example);
  void goForum();
  void goAnswers();
  void goMainGlossary();
  void backTapped();
  void changeLanguage(const std::string& code);

  void goVideoLecture();
  void goIntro();
  void speedTapped(float speed);
  void playPauseTapped();
  void onSliderBeginDrag();
  void onSliderEndDrag();
  void onSliderEndDrag2();
  void setFullScreenVideo();
  void leaveFullScreenVideo();

  void goPractice();
  void setLevel(const std::string& level);
  void setEx(const std::string& ex);
  void goPreVR();
  void leavePreVR();

  void goSavedRecording();
  void playSavedRecording(const std::string& id);
  void deleteSavedRecording(const std::string& id);
  void canelDeleteSavedRecording();
  void confirmDeleteSaveRecording();
  void postRecordingToForum(const std::string& id);
  void showVoiceAnalysis(const std::string& id);
  // Plays the legacy server's copy of the last recording; the argument is not used.
  void playAudioWithURL(const std::string& unused);
  void goDownloadFileAndShare(const std::string& url);
  // The outbox row's control: every waiting recording, refused ones included.
  void sendAgain();

  void goNonVR();
  void nonVRStart();
  void nonVRCanel();
  void nonVRRetry();
  void nonVRProblemRetry();
  void nonVRProblemCancel();
  void nonVRSave();
  // The public-speaking controller asks for its VR recording to be transcribed and uploaded.
  void PSVRSave();
  // The message of a video that could not be played, which the lecture of either module shows.
  void showVideoProblem();
  void OnPartialResult(const std::string& text);
  void OnResult(const std::string& text);
  void OnFinished();
  // The speech component failed instead of finishing.
  void OnError(const std::string& message);

  void goQuestionnaire();
  void goSurvey();
  void questionnaireLinkTapped(const std::string& field);
  void surveyLinkTapped(const std::string& field);
  void goGlossary();
  void goSTTT();
  void downloadSTTT();
  void downloadAssessForm();

  // ---- the catalogue, read afresh on every use ----
  Json currentModuleJson() const;
  // An item of the current module ("learningContent", "example2", "STTT1", "video").
  std::string moduleItem(const std::string& key) const;
  int levelBase() const;
  // The current exercise's item at offset k of the current level's block.
  std::string exerciseItem(int k) const;
  // Sent as "ex" beside "module" by every form post of the module: "ex1_elementary".
  std::string exerciseTag() const;
  std::string pageUrlOf(const std::string& path, PageKind kind) const;
  std::string mediaUrlOf(const std::string& path) const;
  Identity identity() const;

  static void describe(ComponentTable<InterpretingEvents>& t);

 private:
  Step<> requestWebContents(int type);
  void requestAbsentDocuments();

  void showModuleHome();
  void showCatalogueState();
  void setExampleButton(Button* button, int example);
  void setDownloadButton(Object* button, const std::string& name, const std::string& item);
  void loadCataloguePage(RectTransform* rect, const std::string& path, PageKind kind);
  void placeWebview(RectTransform* rect);
  void hideWebview();
  void stopVideo();
  // The module's pages, one shown at a time: the table of contents, the module's home and the
  // pages of its menu and links.
  std::array<Object*, 8> pages() const;
  void showOnly(Object* page);
  void backFromIntro();
  void backFromNonVR();
  void backFromExample();
  void backFromSavedRecording();
  void backFromPracticePage();
  void backToModuleHome();
  void afterBack();
  void armBackGuard();
  Step<> delayEnableBtnBack();
  void stopPracticeAudio();
  void destroyCells();

  void startVideo(const std::string& path);
  Step<> resumePlayVideo();
  void seekTo(Slider* slider);
  void videoPlayerWork();
  void sizeSurfacesFor(const Texture& frame);
  void orientationWork();
  bool uploadOwed() const;

  void setPracticeButtons();
  void refreshOpenSubPanel();

  Step<> nonVRStart2(int duration);
  void nonVRPracticeWork();
  void pendingUploadWork();
  Step<> loadMP3toClip();
  void startSpeechReconigition();
  void transcribeFor(Transcription upload);
  void findStaleMarks();
  bool resumeStaleMark();
  Step<> notePracticeSaved(SharedCompletion<Result<SavedRecording>> saved);
  void markPracticeSaved();
  Step<> uploadRecording(Transcription done);
  void giveUpUnsavedPractice(const std::string& why);
  Step<> uploadRecordingVR(Transcription done);
  std::vector<FormField> uploadForm(UploadKind kind);
  // Kept in the outbox before it leaves; the mark that held "presentation0.mp3" is let go
  // once the outbox holds the upload, or once the service took it.
  Step<SentUpload> deliver(UploadForm upload, UploadKind kind);
  void releaseMark(UploadKind kind);
  // The module's short problem message (`uploadProblemMsg`), gone again after a few seconds.
  void showProblem(const std::string& text);
  Step<> hideProblem(int shown);
  void videoFailed(const std::string& reason);
  void showNonVRProblem(const std::string& text);
  void resendWhenListOpens(bool wasOpen);
  Step<> sendOutboxAgain(ResendScope scope);
  // The height it takes in the list, 0 when hidden.
  float showOutboxRow();
  void openLink(const Json& table, const std::string& field);

  Step<> checkSavedRecording(bool show);
  Step<> doDeleteSavedRecording(std::string id);
  Step<> doPostRecordingToForum(std::string id);
  Step<> fetchAndPlay(std::string url);
  std::vector<FormField> recordForm(const std::string& id) const;
  std::string savedRecordsOf() const;

  void setImages();
  void setUI();
};

}  // namespace rehearse
