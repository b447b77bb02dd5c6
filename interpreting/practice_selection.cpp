// InterpretingEvents: the practice panel. Which exercise, level and practice icon is available
// follows from the catalogue alone; the VR practice gets its choice through the settings store,
// written whenever the buttons are recomputed, so the VR scene needs nothing else from here.
#include <array>
#include <string>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/pre_vr_events.h"

namespace rehearse {
namespace {

// Items 0 to 4 of a level's block: VR audio, non-VR video, introduction, glossary, answers.
// The two documents after them do not make an exercise or a level available.
constexpr int practiceItems = 5;

// Picture and enabled state are set in one call, so a button never looks available while it
// ignores taps. A null button is skipped, which lets callers pass their references unchecked.
void showButton(Button* button, const std::string& picture, bool available) {
  if (!button) return;
  setPicture(button->getComponent<Image>(), picture);
  button->setEnabled(available);
}

// Looks at practiceItems entries in a row and stops at the first that is not empty: from 1 it
// reads items 1 to 5, from 8 items 8 to 12.
bool anyItem(const Json& exercise, int from) {
  for (int i = from; i < from + practiceItems; ++i)
    if (!exercise[i].string().empty()) return true;
  return false;
}

}  // namespace

void InterpretingEvents::goPractice() {
  stopVideo();
  destroyCells();
  // goSavedRecording puts this height back before it lays out its rows, then grows the content
  // from there.
  if (practiceScrollContentView) originalContentHeight = practiceScrollContentView->sizeDelta.y;
  // Exercise and level are reset before setPracticeButtons runs, because it reads both.
  currentEx = "ex1";
  currentLevel = "elementary";
  setPicture(practiceModuleTitle, lang + "/interpretingTitleM" + std::to_string(currentModule));
  setPracticeButtons();
  setPanelActive(panelPractice, true);
  setPanelActive(panelPracticeIcons, true);
  for (Object* subPanel : {panelIntro, panelAnswers, panelSavedRecording, panelGlossary, panelNonVR})
    setPanelActive(subPanel, false);
  showOnly(panelPractice);
  armBackGuard();
}

// Recomputes every practice button from the module, exercise and level now chosen, so it has to
// run after each change to one of them.
void InterpretingEvents::setPracticeButtons() {
  const std::string m = std::to_string(currentModule);
  const std::string buttons = lang + "/buttons/btn_";
  const int b = levelBase();
  Json module = currentModuleJson();

  // The picture carries the module number but the catalogue key does not: module 2 with k = 1
  // gives "ex2.1_off" and the key "ex1". Availability is judged from the current level's items.
  const std::array<Button*, 3> exercises{btnEx1, btnEx2, btnEx3};
  for (int k = 1; k <= 3; ++k) {
    std::string name = buttons + "ex" + m + "." + std::to_string(k);
    bool available = anyItem(module["ex" + std::to_string(k)], b);
    showButton(exercises[k - 1], name + (available ? "_off" : "_disable"), available);
  }
  // Only the picture changes in this second pass; whether the chosen button is enabled stays as
  // the first loop decided.
  for (int k = 1; k <= 3; ++k) {
    Button* chosen = exercises[k - 1];
    if (currentEx != "ex" + std::to_string(k) || !chosen) continue;
    setPicture(chosen->getComponent<Image>(), buttons + "ex" + m + "." + std::to_string(k) + "_on");
  }

  Json exercise = module[currentEx];
  // Both levels are tested whichever one is chosen: elementary starts at item 1, advanced at item
  // 8. Item 0 lies before both and is the VR scene's name stored below.
  bool elementary = anyItem(exercise, 1);
  bool advanced = anyItem(exercise, 8);
  showButton(btnElementary, buttons + (elementary ? "elementary_off" : "elementary_disable"),
             elementary);
  showButton(btnAdvanced, buttons + (advanced ? "advanced_off" : "advanced_disable"), advanced);
  if (currentLevel == "elementary" && btnElementary)
    setPicture(btnElementary->getComponent<Image>(), buttons + "elementary_on");
  if (currentLevel == "advanced" && btnAdvanced)
    setPicture(btnAdvanced->getComponent<Image>(), buttons + "advanced_on");

  std::string vrAudio = exerciseItem(0);
  showButton(btnVR, buttons + (vrAudio.empty() ? "vrmode_disable" : "vrmode"), !vrAudio.empty());
  // The values are written together so that exercise, level, module and scene belong to the same
  // audio. Without VR audio the store keeps its earlier choice, and the VR button is disabled.
  if (!vrAudio.empty()) {
    PrefsStore& store = runtime().context<PrefsStore>();
    store.setString(prefs::VRVoiceURL, mediaUrlOf(vrAudio));
    store.setString(prefs::ex, currentEx);
    store.setString(prefs::level, currentLevel);
    store.setInt(prefs::module, currentModule);
    store.setString(prefs::VRScene, exercise[0].string());
    store.save();
  }
  // The order matters: the loop takes entry k - 1 for item k of the level, so a moved row would
  // tie an icon to another item's availability.
  const std::pair<Button*, const char*> icons[] = {
      {btnNonVR, "non_vrmode"}, {btnIntro, "introduction"}, {btnGlossary, "glossaryicon"},
      {btnAnswers, "answers"}};
  for (int k = 1; k <= 4; ++k) {
    auto [button, name] = icons[k - 1];
    bool available = !exerciseItem(k).empty();
    showButton(button, buttons + name + (available ? "" : "_disable"), available);
  }
  showButton(btnSavedRecording, buttons + "savedrecord_disable", false);
  // With false the reply may enable the icon but does not open a closed list.
  start(checkSavedRecording(false));
}

// The level changes first because the later calls work from it. The audio source is the one the
// saved-recording rows play through, so a recording of the former level stops too.
void InterpretingEvents::setLevel(const std::string& level) {
  currentLevel = level;
  refreshOpenSubPanel();
  if (auto* source = getComponent<AudioSource>()) source->stop();
  setPracticeButtons();
}

// The level is kept. Exercise buttons are enabled by the current level's items, so an enabled one
// has material at the level that stays chosen.
void InterpretingEvents::setEx(const std::string& ex) {
  currentEx = ex;
  refreshOpenSubPanel();
  if (auto* source = getComponent<AudioSource>()) source->stop();
  setPracticeButtons();
}

// An open list is refreshed by the saved-record check that the buttons start.
void InterpretingEvents::refreshOpenSubPanel() {
  // At most one panel is reopened, the first found open in this order.
  if (isOpen(panelNonVR))
    goNonVR();
  else if (isOpen(panelAnswers))
    goAnswers();
  else if (isOpen(panelIntro))
    goIntro();
  else if (isOpen(panelGlossary))
    goMainGlossary();
}

// The panel's controller is looked up on this same object; without one, only the back guard is
// armed.
void InterpretingEvents::goPreVR() {
  armBackGuard();
  if (auto* preVR = getComponent<PreVREvents>()) preVR->startMoveIn();
}

void InterpretingEvents::leavePreVR() {
  armBackGuard();
  if (auto* preVR = getComponent<PreVREvents>()) preVR->startMoveOut();
}

}  // namespace rehearse
