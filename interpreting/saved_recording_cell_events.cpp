#include "interpreting/saved_recording_cell_events.h"

#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"

namespace rehearse {
namespace {
// Long enough for the clip to have arrived and started: until then "not playing" means
// "not yet", not "finished".
constexpr double playingDelay = 20;
}  // namespace

void savedRecordingCellEvents::onStart() {
  if (Object* controllers = runtime().findObject("EventSystem")) {
    IE = controllers->getComponent<InterpretingEvents>();
    audioSource = controllers->getComponent<AudioSource>();
  }
  setPanelActive(btnStop, false);
}

void savedRecordingCellEvents::onUpdate() {
  if (!playing || (audioSource && audioSource->isPlaying())) return;
  setPanelActive(btnStop, false);
  playing = false;
}

void savedRecordingCellEvents::play() {
  if (IE) IE->playSavedRecording(ID);
  playAudioWithURL(voiceURL);
  setPanelActive(btnStop, true);
  start(delaySetPlaying());
}

void savedRecordingCellEvents::playAudioWithURL(const std::string& url) {
  log::info(url);
  start(downloadAudioClip(url));
}

Step<> savedRecordingCellEvents::downloadAudioClip(std::string url) {
  Reply reply = co_await runtime().context<ServiceClient>().getAudio(url);
  if (audioGetFailed(reply)) {
    logFailure(reply);
    co_return;
  }
  if (!audioSource) co_return;
  audioSource->clip = reply.clip;
  audioSource->play();
}

Step<> savedRecordingCellEvents::delaySetPlaying() {
  co_await wait(playingDelay);
  playing = true;
}

void savedRecordingCellEvents::stop() {
  if (audioSource) audioSource->stop();
  setPanelActive(btnStop, false);
  playing = false;
}

void savedRecordingCellEvents::download() {
  if (IE) IE->goDownloadFileAndShare(voiceURL);
}
void savedRecordingCellEvents::postForum() {
  if (IE) IE->postRecordingToForum(ID);
}
void savedRecordingCellEvents::voiceAnalysis() {
  if (IE) IE->showVoiceAnalysis(ID);
}
void savedRecordingCellEvents::remove() {
  if (IE) IE->deleteSavedRecording(ID);
}

void savedRecordingCellEvents::describe(ComponentTable<savedRecordingCellEvents>& t) {
  using C = savedRecordingCellEvents;
  t.field("dataTime", &C::dataTime)
      .field("voiceURL", &C::voiceURL)
      .field("ID", &C::ID)
      .field("btnStop", &C::btnStop)
      .field("BG", &C::BG)
      .op("play", &C::play)
      .op("stop", &C::stop)
      .op("download", &C::download)
      .op("postForum", &C::postForum)
      .op("voiceAnalysis", &C::voiceAnalysis)
      .op("remove", &C::remove);
}

}  // namespace rehearse
