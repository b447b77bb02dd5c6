/*
 * Runs one row of the saved-recordings list: its label, its playback through the shared audio
 * source, and its actions. onStart labels the row at once and starts readLength, which adds the
 * length when the file is at hand. play() starts the download of the clip and a fixed wait side by
 * side; onUpdate draws the progress and, once the wait is over, takes silence as the end and
 * clears the row. The other actions pass the record id or URL to InterpretingEvents.
 */
#include "interpreting/saved_recording_cell_events.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "audio/mp3_decoder.h"
#include "core/files.h"
#include "core/off_the_frame.h"
#include "core/request_outcome.h"
#include "core/service_client.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "platform/background.h"
#include "platform/device.h"

namespace rehearse {
namespace {
// Long enough for the clip to have arrived and started: until then "not playing" means
// "not yet", not "finished".
constexpr double playingDelay = 20;

// A record id from the service names a file only when it is letters, digits, '-' and '_', so
// no reply can reach a path outside the folder.
bool isPlainId(const std::string& id) {
  // The cast is needed because isalnum is undefined for negative char values. "12_a" passes;
  // "../x" fails on its first character, and an empty id or one over 64 characters is refused.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// Rounds before splitting, so 59.6 seconds gives "1:00" and not "0:60". Minutes are not folded
// into hours: 3725 seconds gives "62:05".
std::string minutesAndSeconds(double seconds) {
  long whole = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

// readLength stores the file here and the deletion in InterpretingEvents removes it, so both must
// take the path from this function.
std::optional<std::filesystem::path> savedRecordingFile(const std::filesystem::path& dataFolder,
                                                        const std::string& id) {
  if (!isPlainId(id)) return std::nullopt;
  return dataFolder / "saved-recordings" / (id + ".mp3");
}

namespace {

// Reads the whole file into memory, which is why readLength runs it off the frame. An unreadable
// file gives no length.
std::optional<double> lengthOfFile(const std::filesystem::path& file) {
  auto bytes = readWholeFile(file);
  return bytes ? mp3Length(*bytes) : std::nullopt;
}
}  // namespace

// Uses ID, voiceURL, when and exercise, so whoever creates the row must fill them before this
// runs.
void savedRecordingCellEvents::onStart() {
  if (Object* controllers = runtime().findObject("EventSystem")) {
    IE = controllers->getComponent<InterpretingEvents>();
    audioSource = controllers->getComponent<AudioSource>();
  }
  setPanelActive(btnStop, false);
  setPanelActive(progress, false);
  showLabel(std::nullopt);
  start(readLength());
}

// A length of 65.2 seconds adds " · 1:05" to the time on the first line; the exercise, if there is
// one, takes the second.
void savedRecordingCellEvents::showLabel(std::optional<double> length) {
  if (!dataTime) return;
  std::string first = length ? when + " · " + minutesAndSeconds(*length) : when;
  dataTime->text = exercise.empty() ? first : first + "\n" + exercise;
}

// The file comes once and stays in the recordings cache, named by its record id (a record
// never changes); its length comes from the MP3's headers, read on the background.
Step<> savedRecordingCellEvents::readLength() {
  auto kept = savedRecordingFile(runtime().platform().device->persistentDataPath(), ID);
  if (!kept || voiceURL.empty()) co_return;
  const std::filesystem::path file = *kept, folder = file.parent_path();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    std::filesystem::create_directories(folder, ec);
    // Fetched under another name and renamed when complete, because the mere existence of the .mp3
    // makes later rows skip the download. On failure the row just keeps its label without a
    // length.
    auto part = folder / (ID + ".part");
    Reply reply = co_await runtime().context<ServiceClient>().getFile(voiceURL, part);
    if (reply.outcome != RequestOutcome::success) {
      std::filesystem::remove(part, ec);
      co_return;
    }
    std::filesystem::rename(part, file, ec);
    if (ec) co_return;
  }
  // Named before the await: temporaries inside a co_await expression are not safe with GCC 12.
  auto reading = offTheFrame<std::optional<double>>(*runtime().platform().background,
                                                    [file] { return lengthOfFile(file); });
  std::optional<double> length = co_await reading;
  showLabel(length);
}

// The source is shared by all rows, so the clip's name, compared with this row's URL, tells whose
// recording is playing.
bool savedRecordingCellEvents::playsThisRecording() {
  return audioSource && audioSource->clip && audioSource->clip->name == voiceURL &&
         audioSource->isPlaying();
}

void savedRecordingCellEvents::onUpdate() {
  bool mine = playTapped_ && playsThisRecording();
  setPanelActive(progress, mine);
  if (mine && progressFill) {
    double length = audioSource->clip->length();
    // A clip of length zero gives 0 instead of a division by zero. At 15 of 60 seconds the fill's
    // right anchor is at 0.25.
    float share = length > 0 ? float(std::clamp(audioSource->time() / length, 0.0, 1.0)) : 0;
    progressFill->anchorMax.x = share;
  }
  // This asks whether the source plays anything, not only this row's clip, so the row is cleared
  // once the source falls silent.
  if (!playing || (audioSource && audioSource->isPlaying())) return;
  setPanelActive(btnStop, false);
  setPanelActive(progress, false);
  playing = false;
  playTapped_ = false;
}

// Other rows' stop buttons are hidden first. This row's stop button shows before the audio
// arrives, and playTapped_ keeps onUpdate running through restsUntil().
void savedRecordingCellEvents::play() {
  if (IE) IE->playSavedRecording(ID);
  playAudioWithURL(voiceURL);
  setPanelActive(btnStop, true);
  playTapped_ = true;
  start(delaySetPlaying());
}

void savedRecordingCellEvents::playAudioWithURL(const std::string& url) {
  log::info(url);
  start(downloadAudioClip(url));
}

Step<> savedRecordingCellEvents::downloadAudioClip(std::string url) {
  Reply reply = co_await runtime().context<ServiceClient>().getAudio(url);
  // A failed download leaves the source's present clip alone.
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

// Stops the shared source whatever it is playing. Clearing both flags lets the row rest again.
void savedRecordingCellEvents::stop() {
  if (audioSource) audioSource->stop();
  setPanelActive(btnStop, false);
  setPanelActive(progress, false);
  playing = false;
  playTapped_ = false;
}

// Sharing needs the file itself and passes its URL; the other actions name the record by its id.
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

// when and exercise are not in the table: goSavedRecording sets them directly. IE and audioSource
// are looked up in onStart.
void savedRecordingCellEvents::describe(ComponentTable<savedRecordingCellEvents>& t) {
  using C = savedRecordingCellEvents;
  t.field("dataTime", &C::dataTime)
      .field("voiceURL", &C::voiceURL)
      .field("ID", &C::ID)
      .field("btnStop", &C::btnStop)
      .field("BG", &C::BG)
      .field("progress", &C::progress)
      .field("progressFill", &C::progressFill)
      .op("play", &C::play)
      .op("stop", &C::stop)
      .op("download", &C::download)
      .op("postForum", &C::postForum)
      .op("voiceAnalysis", &C::voiceAnalysis)
      .op("remove", &C::remove);
}

}  // namespace rehearse
