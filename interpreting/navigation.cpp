// InterpretingEvents: panels and navigation. There is no history: every operation says which
// page it shows, and the back button decides from the panels that are open.
#include <string>
#include <utility>

#include "audio/sound_recording_manager.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "ui_kit/landing_entry.h"
#include "ui_kit/panels.h"
#include "ui_kit/video_surfaces.h"
#include "interpreting/interpreting_events.h"
#include "platform/device.h"

namespace rehearse {
namespace {

std::string moduleTitlePicture(const std::string& lang, int module) {
  return lang + "/interpretingTitleM" + std::to_string(module);
}

std::string buttonPicture(const std::string& lang, const std::string& name) {
  return lang + "/buttons/btn_" + name;
}

Image* imageOf(Component* component) {
  return component ? component->getComponent<Image>() : nullptr;
}
Image* imageOf(Object* object) { return object ? object->getComponent<Image>() : nullptr; }

}  // namespace

std::array<Object*, 8> InterpretingEvents::pages() const {
  return {panelTOC,          panelModule,        panelPractice, panelLearningContent,
          panelVideoLecture, panelQuestionnaire, panelSurvey,   panelForum};
}

void InterpretingEvents::showOnly(Object* page) { rehearse::showOnly(page, pages()); }

// ---- entering and leaving the module -------------------------------------------------------

// The module always opens on its table of contents, whatever was open when it was left.
void InterpretingEvents::startMoveIn() {
  setPanelActive(panelInterpreting, true);
  for (Object* page : pages()) setPanelActive(page, page == panelTOC);
  stopVideo();
  setPanelActive(objectOf(mainMenu), false);
  moveIn(panelInterpreting);
  setImages();
  requestAbsentDocuments();
}

void InterpretingEvents::goLanding() {
  moveOut(panelInterpreting);
  startLanding(*this, "InterpretingEvents");
  armBackGuard();
}

// From a page of the menu the module's home is switched on to move out with it.
void InterpretingEvents::goTOC() {
  stopVideo();
  if (isOpen(panelSavedRecording)) setPanelActive(panelSavedRecording, false);
  for (Object* subPanel : {panelAnswers, panelGlossary}) {
    if (!isOpen(subPanel)) continue;
    hideWebview();
    setPanelActive(subPanel, false);
  }
  for (Object* page : pages())
    if (page != panelTOC && page != panelModule && isOpen(page)) setPanelActive(panelModule, true);
  showOnly(panelTOC);
  hideWebview();
  mainMenuTapped(0);
  moveOut(objectOf(mainMenu));
  armBackGuard();
}

// ---- a module's home and its bottom menu ---------------------------------------------------

void InterpretingEvents::goModule(int module) {
  currentModule = module;
  setPicture(moduleTitle, moduleTitlePicture(lang, module));
  setPanelActive(panelModule, true);
  showCatalogueState();
  setPicture(moduleScrollContentViewImage,
             lang + (module == 1 ? "/interpretingModuleIcons2" : "/interpretingModuleIcons"));
  moveOut(panelTOC);
  moveIn(panelModule);
  setPanelActive(objectOf(mainMenu), true);
  moveIn(objectOf(mainMenu));
}

// Without a catalogue the module has no pages to show, and the user is told how to get them.
void InterpretingEvents::showCatalogueState() {
  bool absent = !contentJson.exists();
  setPanelActive(objectOf(noCatalogueMsg), absent);
  if (absent) noCatalogueMsg->text = noCatalogueText(lang);
}

// Under the guard nothing happens at all, so the reset to entry 0 inside goTOC acts only when
// goTOC did not come from the menu.
void InterpretingEvents::mainMenuTapped(int index) {
  if (btnBackDisabled) return;
  armBackGuard();
  if (isOpen(panelSavedRecording)) destroyCells();
  bool noPracticeEntry = currentModule == 1 && index == 4;
  if (!noPracticeEntry) {
    setPicture(mainMenu, lang + "/interpretingMenu" + std::to_string(index));
    hideWebview();
    switch (index) {
      case 1:
        goTOC();
        hideWebview();
        break;
      case 2: goLearningContent(0); break;
      case 3:
        goVideoLecture();
        hideWebview();
        break;
      case 4:
        goPractice();
        hideWebview();
        break;
      case 5: goForum(); break;
      default: break;
    }
  }
  stopPracticeAudio();
}

// ---- pages of a module ---------------------------------------------------------------------

void InterpretingEvents::goLearningContent(int) {
  setPicture(LCModuleTitle, moduleTitlePicture(lang, currentModule));
  setPanelActive(panelLearningContent, true);
  setPanelActive(objectOf(LCWebviewBorder), true);
  for (Object* hidden : {objectOf(exampleWebviewBorder), btnGlossary2, btnSTTT})
    setPanelActive(hidden, false);
  setExampleButton(btnExample1, 1);
  setExampleButton(btnExample2, 2);
  loadCataloguePage(LCWebviewRefRect, moduleItem("learningContent"), PageKind::content);
  showOnly(panelLearningContent);
  stopVideo();
  armBackGuard();
}

// Available, or disabled with its own picture when the module has no such example.
void InterpretingEvents::setExampleButton(Button* button, int example) {
  if (!button) return;
  std::string name = "example" + std::to_string(example);
  bool available = !moduleItem(name).empty();
  setPicture(imageOf(button), buttonPicture(lang, name + (available ? "_off" : "_disable")));
  button->setEnabled(available);
}

// The learning-content panel stays; the web view changes page.
void InterpretingEvents::goExample(int example) {
  for (Object* shown : {objectOf(exampleWebviewBorder), btnGlossary2, btnSTTT})
    setPanelActive(shown, true);
  for (Object* download : {btnGlossary2, btnSTTT})
    if (auto* button = download ? download->getComponent<Button>() : nullptr)
      button->interactable = true;
  for (Image* image : {exampleWebviewBorder, imageOf(btnGlossary2), imageOf(btnSTTT)})
    if (image) image->color = Color{1, 1, 1, 1};
  setPanelActive(objectOf(LCWebviewBorder), false);

  bool second = example == 2;
  Button* chosen = second ? btnExample2 : btnExample1;
  Button* other = second ? btnExample1 : btnExample2;
  setPicture(imageOf(chosen), buttonPicture(lang, second ? "example2_on" : "example1_on"));
  if (other && other->enabled())
    setPicture(imageOf(other), buttonPicture(lang, second ? "example1_off" : "example2_off"));

  std::string number = std::to_string(example);
  setDownloadButton(btnGlossary2, "glossary", moduleItem("glossary" + number));
  setDownloadButton(btnSTTT, "sttt", moduleItem("STTT" + number));
  currentExample = example;
  loadCataloguePage(exampleWebviewRefRect, moduleItem("example" + number), PageKind::example);
  armBackGuard();
}

void InterpretingEvents::setDownloadButton(Object* button, const std::string& name,
                                           const std::string& item) {
  if (!button) return;
  bool available = !item.empty();
  setPicture(imageOf(button), buttonPicture(lang, name + (available ? "_on" : "_disable")));
  if (auto* control = button->getComponent<Button>()) control->setEnabled(available);
}

void InterpretingEvents::goForum() {
  setPicture(forumModuleTitle, moduleTitlePicture(lang, currentModule));
  setPanelActive(panelForum, true);
  placeWebview(forumWebviewRefRect);
  const std::string& base = runtime().context<ServiceClient>().config().ServiceBaseUrl;
  std::string forum = base + "interpreting/forum.php?module=" + std::to_string(currentModule);
  webview->load(withIdentity(forum, identity()));
  showOnly(panelForum);
  stopVideo();
  armBackGuard();
}

// The answers and glossary pages of the current exercise, sub-panels of the practice panel.
void InterpretingEvents::goAnswers() {
  setPanelActive(panelPracticeIcons, false);
  setPanelActive(panelSavedRecording, false);
  setPanelActive(panelAnswers, true);
  loadCataloguePage(answersWebviewRefRect, exerciseItem(4), PageKind::answer);
  armBackGuard();
}

void InterpretingEvents::goMainGlossary() {
  setPanelActive(panelGlossary, true);
  setPanelActive(panelPracticeIcons, false);
  loadCataloguePage(glossaryWebviewRefRect, exerciseItem(3), PageKind::glossary);
  armBackGuard();
}

// Without a catalogue there is no base to build a page address on; the module's home says so.
void InterpretingEvents::loadCataloguePage(RectTransform* rect, const std::string& path,
                                           PageKind kind) {
  placeWebview(rect);
  if (!contentJson.exists()) {
    log::info("InterpretingEvents: no course catalogue, so no page to load");
    return;
  }
  webview->load(pageUrlOf(path, kind));
}

void InterpretingEvents::placeWebview(RectTransform* rect) {
  webview->setReferenceRect(rect);
  webview->updateFrame();
}

void InterpretingEvents::hideWebview() {
  webview->hide(Fade::No, Edge::None, 0.4);
}

void InterpretingEvents::stopVideo() {
  videoPlayer->stop();
}

// ---- the back button -----------------------------------------------------------------------

// From the open page to the one back leads to: the first row whose panel is open decides, so a
// panel inside a page comes before its page. With none open (the TOC) back leaves the module.
void InterpretingEvents::backTapped() {
  if (btnBackDisabled) return;
  using I = InterpretingEvents;
  const std::pair<Object*, void (I::*)()> rows[] = {
      {panelIntro, &I::backFromIntro},
      {panelNonVR, &I::backFromNonVR},
      {objectOf(exampleWebviewBorder), &I::backFromExample},
      {panelModule, &I::goTOC},
      {panelSavedRecording, &I::backFromSavedRecording},
      {panelAnswers, &I::backFromPracticePage},
      {panelGlossary, &I::backFromPracticePage},
      {panelPractice, &I::backToModuleHome},
      {panelLearningContent, &I::backToModuleHome},
      {panelVideoLecture, &I::backToModuleHome},
      {panelSurvey, &I::backToModuleHome},
      {panelQuestionnaire, &I::backToModuleHome},
      {panelForum, &I::backToModuleHome},
  };
  (this->*firstOpen(rows, &I::goLanding))();
  afterBack();
}

void InterpretingEvents::backFromIntro() {
  setPanelActive(panelIntro, false);
  setPanelActive(panelPracticeIcons, true);
  rewind(videoPlayer, introSliderPlayTime);
}

void InterpretingEvents::backFromNonVR() {
  setPanelActive(panelNonVR, false);
  setPanelActive(panelPracticeIcons, true);
  rewind(videoPlayer, nonVRSliderPlayTime);
}

void InterpretingEvents::backFromExample() { goLearningContent(0); }

void InterpretingEvents::backFromSavedRecording() {
  destroyCells();
  setPanelActive(panelSavedRecording, false);
  setPanelActive(panelPracticeIcons, true);
  practiceScrollContentView->sizeDelta.y = originalContentHeight;
}

// The answers or the glossary, back to the practice's icons.
void InterpretingEvents::backFromPracticePage() {
  setPanelActive(isOpen(panelAnswers) ? panelAnswers : panelGlossary, false);
  setPanelActive(panelPracticeIcons, true);
  hideWebview();
}

void InterpretingEvents::backToModuleHome() {
  if (isOpen(panelLearningContent) || isOpen(panelForum)) hideWebview();
  setPanelActive(panelModule, true);
  mainMenuTapped(0);
  showOnly(panelModule);
  rewind(videoPlayer, VLSliderPlayTime);
}

// Whatever the row, the practice audio stops and no loading panel is left behind. A practice
// left this way is not saved, on any platform: the microphone and the transcription that
// follows it stop now, not when the video's length has passed.
void InterpretingEvents::afterBack() {
  stopPracticeAudio();
  setPanelActive(panelLoading, false);
}

// ---- the guard and the practice audio ------------------------------------------------------

// Panel animations overlap taps: for 0.6 s after a navigation step the back button and the
// bottom menu do nothing. Each arming has its own step, and the first to end lifts the guard.
void InterpretingEvents::armBackGuard() {
  btnBackDisabled = true;
  start(delayEnableBtnBack());
}

Step<> InterpretingEvents::delayEnableBtnBack() {
  co_await wait(0.6);
  btnBackDisabled = false;
}

void InterpretingEvents::stopPracticeAudio() {
  if (auto* source = getComponent<AudioSource>()) source->stop();
  voiceRecording = false;
  if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->abandonRecording();
}

void InterpretingEvents::destroyCells() {
  for (Object* cell : cells) runtime().destroy(*cell);
  cells.clear();
}

}  // namespace rehearse
