/*
 * Runs a recorded speaking practice in a VR room, from choosing the room and showing slides to
 * handing the recording over on exit. timeCount carries the state: zero or above means a practice
 * is running, a negative value means none is, and the delayed steps and the per-frame countdown
 * both test it. startPractice sets it and starts two timed steps; stopPractice clears it and
 * queues a save. saveAndExit waits for the queued saves, then leaveWith stores the exit action and
 * asks the VR mode controller to leave, which calls back into endVR before the scene is unloaded.
 */
#include "vr/ps_vr_events.h"

#include <algorithm>
#include <sstream>
#include <system_error>
#include <utility>

#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/log.h"
#include "engine/nodes3d.h"
#include "engine/runtime.h"
#include "ui_kit/panels.h"
#include "platform/device.h"
#include "platform/keyboard.h"
#include "vr/recentering.h"
#include "vr/vr_mode_controller.h"

namespace rehearse {
namespace {

constexpr float dimmed = 0.2f;
constexpr float full = 1;
// Zero or above so that the practice counts as running at once. With recordLength 90 the countdown
// ends about 89.9 s after the start; the capture is asked for 0.2 s in, so it covers about 89.7 s.
constexpr float countdownStart = 0.1f;
constexpr float countdownOff = -1;
constexpr double recordingArmsAfter = 0.5;
constexpr double recordingStartsAfter = 0.2;
constexpr int recordingSession = 0;
constexpr int secondsPerMinute = 60;
const std::string firstRoom = "business";
const std::string missingSlide = "slides/missing";

PrefsStore& storeOf(const Component& c) { return c.runtime().context<PrefsStore>(); }

// A record may plan a fraction of a minute, kept in seconds; settings written before that was
// kept hold whole minutes only.
int plannedSeconds(const PrefsStore& store) {
  // A stored 90 seconds wins over any minutes; with no positive seconds, a length of 2 minutes
  // gives 120.
  int seconds = store.getInt(prefs::recordSeconds);
  return seconds > 0 ? seconds : store.getInt(prefs::recordLength) * secondsPerMinute;
}

// World position, world rotation and local scale, as the second room's markers give them.
void placeAt(Object* object, Object* marker) {
  // Does nothing when either object or its Transform is missing, so an unset marker leaves its
  // object where the scene put it.
  auto* to = object ? object->getComponent<Transform>() : nullptr;
  auto* from = marker ? marker->getComponent<Transform>() : nullptr;
  if (!to || !from) return;
  to->setPosition(from->position());
  to->setRotation(from->rotation());
  to->localScale = from->localScale;
}

void logCount(float seconds) {
  std::ostringstream line;
  line << seconds;
  log::info(line.str());
}

}  // namespace

std::optional<std::filesystem::path> slideFile(const std::filesystem::path& folder, int index) {
  const std::string stem = "slide" + std::to_string(index);
  std::filesystem::path jpg = folder / (stem + ".jpg");
  // The error code overloads keep an unreadable folder from throwing here: the iteration then has
  // no entries and the result is empty.
  std::error_code error;
  if (std::filesystem::is_regular_file(jpg, error)) return jpg;
  std::optional<std::filesystem::path> newest;
  std::filesystem::file_time_type newestTime;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto& path = entry.path();
    // The whole stem must match, so a search for slide1 does not pick up slide10.png.
    if (path.stem() != stem || path.extension().empty() || !entry.is_regular_file(error)) continue;
    auto time = entry.last_write_time(error);
    if (error) continue;
    // The first candidate is taken without looking at newestTime, which holds no file's time yet.
    // On equal times the earlier one met stays.
    if (!newest || time > newestTime) {
      newest = path;
      newestTime = time;
    }
  }
  return newest;
}

// ---- scene start ---------------------------------------------------------------------------

void PSVREvents::onStart() {
  logVoiceTrack(*this);
  setExposure(mainCamera, full);
  // Must be read before changeSlide, which compares the current index with it to decide whether
  // the next button shows.
  noOfSlides = storeOf(*this).getInt(prefs::noOfSlides);
  chooseRoom();
  recordLength = plannedSeconds(storeOf(*this));
  setPanelActive(btnStop, false);
  changeSlide();
  if (auto* recenter = mainCamera ? mainCamera->getComponent<RecenterVRScene>() : nullptr)
    recenter->doRecenter();
  setPanelActive(recordingIndicator, false);
  setPanelActive(panelEndRecording, false);
  setPanelActive(panelLoading, true);
  PracticeTag tag = readPracticeTag(*this);
  currentModule = tag.currentModule;
  currentEx = tag.currentEx;
  currentLevel = tag.currentLevel;
  start(activityLog(*this, panelLoading, vrEntry(activity::publicSpeaking, tag)));
}

void PSVREvents::chooseRoom() {
  // Any stored value other than the first room's name, an empty one included, selects the second
  // room. The scene's own layout serves the first room, so only the second needs its objects
  // moved.
  bool business = storeOf(*this).getString(prefs::PSVRScene) == firstRoom;
  if (!business) {
    const std::pair<Object*, Object*> moves[] = {{monitor1, monitor1a},
                                                 {monitor2, monitor2a},
                                                 {btnNext, btnNextA},
                                                 {btnLast, btnLastA},
                                                 {btnStop, btnStopA}};
    for (auto [object, marker] : moves) placeAt(object, marker);
  }
  showPanorama(*this, mainCamera, business ? "pano/PB1" : "pano/PB2");
}

// ---- slides --------------------------------------------------------------------------------

void PSVREvents::changeSlide() {
  // Indexes run from 0: with 5 slides, index 0 hides the back button and index 4 hides the next
  // button. Hiding them is what keeps the buttons in range, since nextSlide and lastSlide check
  // nothing themselves.
  setPanelActive(btnNext, currentSlide != noOfSlides - 1);
  setPanelActive(btnLast, currentSlide != 0);
  start(showSlide(currentSlide));
}

void PSVREvents::nextSlide() {
  ++currentSlide;
  changeSlide();
}

// Goes back one slide, not to the end of the presentation.
void PSVREvents::lastSlide() {
  --currentSlide;
  changeSlide();
}

// Read through the service client's file access: the picture is checked against the limits
// and decoded away from the frame, like any picture from outside.
Step<> PSVREvents::showSlide(int index) {
  // Taken before the file is looked up, so a missing slide also outdates a load still under way.
  // If slide 2 is requested and then slide 3, the reply for 2 finds a newer number after its wait
  // and is dropped, whichever arrives first.
  int request = ++slideRequest_;
  auto folder = runtime().platform().device->persistentDataPath();
  auto file = slideFile(folder, index);
  if (!file) {
    log::error("Slide " + std::to_string(index) + " is missing from " + folder.string());
    putOnMonitors(nullptr);
    co_return;
  }
  Reply reply = co_await runtime().context<ServiceClient>().getImage("file://" + file->string());
  if (request != slideRequest_) co_return;
  if (imageGetFailed(reply)) logFailure(reply);
  putOnMonitors(imageGetFailed(reply) ? nullptr : reply.texture);
}

void PSVREvents::putOnMonitors(const TexturePtr& slide) {
  for (Object* surface : {monitor1, monitor2, dummyCube}) {
    auto* renderer = surface ? surface->getComponent<MeshRenderer>() : nullptr;
    if (!renderer) continue;
    // A null slide means missing or failed, and puts the placeholder picture up so that the
    // previous slide does not stay under the new index.
    if (slide)
      renderer->material.setMainTexture(slide);
    else
      renderer->material.setPicture(missingSlide);
  }
}

// ---- practice ------------------------------------------------------------------------------

void PSVREvents::startPractice() {
  // Asked before any state changes, so a refusal leaves the start button and the countdown as they
  // were.
  if (!microphoneReady(*this, microphoneProblemMsg)) return;
  setExposure(mainCamera, full);
  setPanelActive(startPracticeButton, false);
  setPanelActive(panelEndRecording, false);
  timeCount = countdownStart;
  setPanelActive(btnStop, true);
  log::info("recording");
  gaze_.track = {};
  // Both timed steps keep this number. If another practice starts while they wait, theirs no
  // longer matches and they do nothing to the new one.
  int practice = ++practice_;
  start(readyPlayAudio(practice));
  start(startRecord(practice));
}

Step<> PSVREvents::readyPlayAudio(int practice) {
  co_await wait(recordingArmsAfter);
  // A practice stopped or abandoned during the wait has a negative timeCount, so the flag stays
  // false.
  if (practice == practice_ && timeCount >= 0) isRecording = true;
}

// A stop before the capture began leaves nothing to start.
Step<> PSVREvents::startRecord(int practice) {
  co_await wait(recordingStartsAfter);
  if (practice != practice_ || timeCount < 0) co_return;
  if (auto* recorder = getComponent<SoundRecordingManager>())
    recorder->startRecording(recordLength);
  // The microphone can go away between the check in startPractice and this moment, so the
  // indicator shows only after the capture is known to run.
  if (!captureBegan(*this, microphoneProblemMsg)) {
    abandonPractice();
    co_return;
  }
  setPanelActive(recordingIndicator, true);
}

// Nothing is recorded, so nothing is saved: the countdown ends unarmed and the start button,
// with the label that says why, is the way on.
void PSVREvents::abandonPractice() {
  // A negative count makes countDown return early, so it never reaches stopPractice and no save is
  // queued for this attempt. It also stops readyPlayAudio, still waiting at this point, from
  // setting isRecording.
  timeCount = countdownOff;
  isRecording = false;
  setPanelActive(btnStop, false);
  setPanelActive(startPracticeButton, true);
}

void PSVREvents::onUpdate() {
  keys();
  sampleGaze();
  countDown();
  // The clamp covers the idle value of -1: with recordLength 60, a count of 15 leaves 45 s, and an
  // idle count leaves 60 rather than 61.
  showRecordingTime(*this, recordingTime, recordLength - std::max(0.0f, timeCount));
}

// The slides are what the gaze ray meets first; the audience lies beyond them.
void PSVREvents::sampleGaze() {
  if (!mainCamera) return;
  bool onSlides = false;
  // Looking at either monitor is enough; once one is met the other is not tested.
  for (Object* monitor : {monitor1, monitor2})
    onSlides = onSlides || (monitor && viewMeets(*mainCamera, *monitor));
  gaze_.sample(*this, report::speakingRegion(headDirection(*mainCamera, roomFront(mainCamera)),
                                             onSlides));
}

// The keys page within the slides there are, as the buttons do.
void PSVREvents::keys() {
  const Keyboard* keyboard = runtime().platform().keyboard;
  if (!keyboard) return;
  // The bounds are checked here because a key works even while the matching button is hidden.
  if (keyboard->keyDown('Z') && currentSlide > 0) lastSlide();
  if (keyboard->keyDown('X') && currentSlide < noOfSlides - 1) nextSlide();
  if (keyboard->keyDown('A')) startPractice();
}

void PSVREvents::countDown() {
  if (timeCount < 0) return;
  timeCount += float(runtime().deltaTime());
  logCount(timeCount);
  // Until the planned length is reached nothing more happens; the frame that reaches or passes it
  // ends the practice by the same path as the stop button.
  if (timeCount < float(recordLength)) return;
  timeCount = countdownOff;
  stopPractice();
}

// The talk ends where the user stops it: the countdown and the microphone end here, and the
// file holds the talk up to this moment.
void PSVREvents::stopPractice() {
  timeCount = countdownOff;
  setExposure(mainCamera, dimmed);
  setPanelActive(btnStop, false);
  isRecording = false;
  setPanelActive(recordingIndicator, false);
  setPanelActive(objectOf(recordingTime), false);
  setPanelActive(panelEndRecording, true);
  setPanelActive(startPracticeButton, false);
  if (auto* recorder = getComponent<SoundRecordingManager>()) {
    // The capture may not have begun yet, or may have ended already, so it is stopped only while
    // it runs. The save is requested after the stop and joins the list that leaveWhenSaved waits
    // for.
    if (const auto* capture = recorder->recorder(); capture && capture->recording())
      recorder->stopRecordingHere();
    saves_.push_back(recorder->saveRecording(recordingSession));
  }
  gaze_.keep(*this);
}

// ---- leaving -------------------------------------------------------------------------------

// The panel scene uploads the file as soon as this scene is gone, so it must be written first.
void PSVREvents::saveAndExit() {
  // Waiting for the saves can take several frames; the flag keeps a second press from starting
  // another departure. It is not reset, as the scene is on its way out.
  if (leaving_) return;
  leaving_ = true;
  start(leaveWhenSaved());
}

// A save mark over an older file would upload an earlier practice as this one.
Step<> PSVREvents::leaveWhenSaved() {
  const bool recorded = co_await visitRecorded(saves_);
  if (!recorded) {
    log::error("saveAndExit: no recording of this visit was saved, so nothing is uploaded");
    // Awaited before leaving, because leaveWith unloads the scene and the message with it.
    co_await tellNothingWasSaved(*this, text2, saveProblemMsg);
    leaveWith(prefs::PSVRExitActionIs::exit);
    co_return;
  }
  leaveWith(prefs::PSVRExitActionIs::save);
}

void PSVREvents::exit() { leaveWith(prefs::PSVRExitActionIs::exit); }

void PSVREvents::leaveWith(const std::string& exitAction) {
  PrefsStore& store = storeOf(*this);
  // Stored and saved before ExitVR2, which unloads this scene; the panel scene reads the value
  // afterwards. Without a controller the value is still written, but the scene stays open.
  store.setString(prefs::PSVRExitAction, exitAction);
  store.save();
  if (auto* controller = getComponent<VrModeControllerBase>())
    controller->ExitVR2();
  else
    log::error(object().path() + " carries no VrModeController2 to leave VR");
}

// Reached by name through the VR mode controller's leaveVR, both from leaveWith and from the
// viewer's close button. It runs before XR is switched off and the scene unloaded, so the
// components it uses are still there.
void PSVREvents::endVR() {
  PrefsStore& store = storeOf(*this);
  store.setString(prefs::PSVRQuitAction, prefs::PSVRQuitActionIs::quit);
  store.save();
  setPanelActive(dummyCube, false);
  if (auto* recorder = getComponent<SoundRecordingManager>()) recorder->stopRecording();
  isRecording = false;
}

void PSVREvents::describe(ComponentTable<PSVREvents>& t) {
  using P = PSVREvents;
  // Scenes and callOperation find members by these strings. Renaming endVR here without changing
  // leaveVR would skip the clean-up on exit.
  t.field("mainCamera", &P::mainCamera)
      .field("startPracticeButton", &P::startPracticeButton)
      .field("recordingIndicator", &P::recordingIndicator)
      .field("panelEndRecording", &P::panelEndRecording)
      .field("panelLoading", &P::panelLoading)
      .field("monitor1", &P::monitor1)
      .field("monitor2", &P::monitor2)
      .field("btnNext", &P::btnNext)
      .field("btnLast", &P::btnLast)
      .field("btnStop", &P::btnStop)
      .field("monitor1a", &P::monitor1a)
      .field("monitor2a", &P::monitor2a)
      .field("btnNextA", &P::btnNextA)
      .field("btnLastA", &P::btnLastA)
      .field("btnStopA", &P::btnStopA)
      .field("dummyCube", &P::dummyCube)
      .field("text2", &P::text2)
      .field("saveProblemMsg", &P::saveProblemMsg)
      .field("microphoneProblemMsg", &P::microphoneProblemMsg)
      .field("recordingTime", &P::recordingTime)
      .op("nextSlide", &P::nextSlide)
      .op("lastSlide", &P::lastSlide)
      .op("startPractice", &P::startPractice)
      .op("stopPractice", &P::stopPractice)
      .op("saveAndExit", &P::saveAndExit)
      .op("exit", &P::exit)
      .op("endVR", &P::endVR);
}

}  // namespace rehearse
