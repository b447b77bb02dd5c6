// The wait a trainee sees after a non-VR practice: wall-clock seconds from `nonVRSave` to the
// upload request leaving the app, and the longest UI frame from the save until its reply is
// settled and the loading panel gone, for recordings of speech from a minute to an hour. The real main scene runs on the simulated runtime with the real
// pocketsphinx recogniser and the real MP3 encoder; background work runs on a thread, as on
// the phone. Frames are paced at 60 per second of wall time after the save, so the loading
// panel's frames are what a display would show. Beside each: the process's resident memory
// before the practice and its peak from then to the upload. Figures are printed, never
// asserted.
//
//   bench-save-upload [--pace N] [--lengths S,S,...] [--after-save-only | --while-recording-only]
//                     [--capture-in-memory]
//     N: how many times faster than real time the practice itself records (default 2; 1 is
//     what a phone does); S: the practices' lengths in seconds (default 60,300,900,3600);
//     --capture-in-memory: the capture's older blocks are not moved to a scratch file, for
//     the figures beside those of the app as it is
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_recording_manager.h"
#include "core/json.h"
#include "engine/ui.h"
#include "interpreting/interpreting_events.h"
#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"
#include "sim_app.h"
#include "test_audio.h"

namespace rehearse {
namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr double kFrame = 1.0 / 60;

// Resident memory in MB from /proc/self/status: "VmRSS" now, "VmHWM" the peak.
double residentMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024;
  return 0;
}
// The peak starts again from what is resident now.
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
const std::string kVideo = "https://media.test/practice.mp4";
const std::string kUpload = test::serviceUrl("api/upload_audio.php");

// Background work on one thread of its own, its `done` calls handed back to the frame loop.
class ThreadBackground final : public Background {
 public:
  ThreadBackground() : thread_([this] { loop(); }) {}
  ~ThreadBackground() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void run(std::function<void()> work, std::function<void()> done) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
  }
  // On the frame loop's thread, before each frame.
  void deliver() {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex_);
      due.swap(finished_);
    }
    for (auto& done : due) done();
  }

 private:
  struct Job {
    std::function<void()> work, done;
  };
  void loop() {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job.work();
      lock.lock();
      finished_.push_back(std::move(job.done));
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<std::function<void()>> finished_;
  bool stopping_ = false;
  std::thread thread_;
};

// The recordings of pocketsphinx-testdata with a second's pause after each, at the capture's
// rate; the microphone repeats them, someone speaking for as long as it listens, without the
// benchmark holding an hour of samples itself.
std::vector<float> speech() {
  std::vector<AudioClipPtr> parts;
  for (const auto& file : test_audio::recordingFiles()) parts.push_back(test_audio::readRecording(file));
  return test_audio::resampled(*test_audio::joined(parts, 1.0), 44100)->samples;
}

struct Figures {
  double saveToUpload = 0;  // seconds
  double longestFrame = 0;  // seconds
  std::size_t words = 0;
  double restMb = 0;        // resident once the app has started, before any practice
  double beforeMb = 0;      // resident before the practice
  double peakMb = 0;        // resident at the peak, from the practice's start to its upload
  double secondSave = 0;    // seconds: the longest frame while the same recording is saved again
};

class Practice {
 public:
  Practice() {
    // The runtime holds its own copy of the platform, made with the app.
    app_.h.runtime().platform().speech = &recognizers_;
    app_.h.http().replyPrefix(test::serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    app_.services.prefs.setString("token", "tok-1234");
    app_.services.prefs.setString("userid", "u9");
    if (auto error = app_.launch(); !error.empty()) throw std::runtime_error(error);
    app_.h.microphone().source = speech();
    app_.h.microphone().repeats = true;
    frames(1.0, 0);
    malloc_trim(0);
    restMb_ = residentMb("VmRSS");
    events().contentJson = Json::parse(
        R"({"Media_baseURL":"https://media.test/","modules":[{"ex1":["","","practice.mp4"]}]})");
    events().currentModule = 1;
  }

  void keepCaptureInMemory() { app_.h.microphone().scratchFolder.clear(); }

  // One practice from the ready overlay to the upload; `streamed`: transcribed while it
  // records, otherwise only after the save.
  Figures run(double seconds, double pace, bool streamed) {
    app_.h.component<SoundRecordingManager>("EventSystem").transcribeWhileRecording = streamed;
    app_.h.video().videos[kVideo] = {std::uint64_t(seconds * 30), 30, 1280, 720};
    for (const char* panel : {"Canvas/panelInterpreting", "Canvas/panelInterpreting/panelPractice"})
      app_.h.object(panel).setActive(true);
    events().goNonVR();
    frames(1.0, 0);
    Figures out;
    malloc_trim(0);  // what earlier practices freed, as the app does at rest
    resetResidentPeak();
    out.restMb = restMb_;
    out.beforeMb = residentMb("VmRSS");
    events().nonVRStart();
    const double started = app_.h.runtime().time();
    const std::string end = "Canvas/panelInterpreting/panelPractice/panelNonVR/panelEndNonVR";
    while (!app_.h.isOpen(end)) {
      frames(1.0, pace);
      if (app_.h.runtime().time() - started > seconds + 30) throw std::runtime_error("the practice did not end");
    }
    std::size_t before = app_.h.http().requestsTo(kUpload).size();
    auto start = Clock::now();
    out.longestFrame = frame([&] { events().nonVRSave(); });
    while (app_.h.http().requestsTo(kUpload).size() == before) {
      out.longestFrame = std::max(out.longestFrame, frame({}));
      paceTo(start, out.saveToUpload += kFrame);
      if (since(start) > 10 * seconds) throw std::runtime_error("no upload");
    }
    out.saveToUpload = since(start);
    // The frames go on counting until the reply is settled and the loading panel gone: the
    // trainee sees those too.
    for (double settled = out.saveToUpload; app_.h.isOpen("Canvas/panelLoading");) {
      out.longestFrame = std::max(out.longestFrame, frame({}));
      paceTo(start, settled += kFrame);
      if (since(start) > 10 * seconds) throw std::runtime_error("the loading panel stays");
    }
    out.peakMb = residentMb("VmHWM");
    std::string text = app_.h.http().requestsTo(kUpload).back().field("audiotext");
    for (char c : text) out.words += c == ' ' || c == '\n';
    frames(2.0, 0);  // the saved list's check
    // The trainee saves the same recording again: it is encoded whole from the clip.
    auto& manager = app_.h.component<SoundRecordingManager>("EventSystem");
    std::optional<SharedCompletion<Result<SavedRecording>>> again;
    out.secondSave = frame([&] { again = manager.saveRecording(0).file; });
    for (auto start = Clock::now(); !again->done();) {
      out.secondSave = std::max(out.secondSave, frame({}));
      if (since(start) > seconds) throw std::runtime_error("the second save did not end");
    }
    return out;
  }

 private:
  InterpretingEvents& events() { return app_.h.component<InterpretingEvents>("EventSystem"); }

  // One frame, with what is due before it; its wall time.
  double frame(const std::function<void()>& inside) {
    auto start = Clock::now();
    background_.deliver();
    if (inside) inside();
    app_.h.frame(kFrame);
    return since(start);
  }
  static void paceTo(Clock::time_point start, double seconds) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds)));
  }
  // Virtual seconds of frames; with a pace, no faster than that many times real time.
  void frames(double seconds, double pace) {
    auto start = Clock::now();
    for (double t = 0; t < seconds; t += kFrame) {
      frame({});
      if (pace > 0) paceTo(start, (t + kFrame) / pace);
    }
  }

  double restMb_ = 0;
  PocketsphinxRecognizerFactory recognizers_;
  ThreadBackground background_;
  // The service client encodes an upload's body on the same thread, as on a phone.
  test::SimApp app_{background_};
};

const char* option(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], name)) return argv[i + 1];
  return nullptr;
}

std::vector<double> lengthsFrom(const char* text) {
  std::vector<double> out;
  for (std::string rest = text ? text : "60,300,900,3600"; !rest.empty();) {
    auto comma = rest.find(',');
    out.push_back(std::stod(rest.substr(0, comma)));
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
  }
  return out;
}

}  // namespace
}  // namespace rehearse

int main(int argc, char** argv) {
  using namespace rehearse;
  const char* paceText = option(argc, argv, "--pace");
  double pace = paceText ? std::stod(paceText) : 2;
  const auto lengths = lengthsFrom(option(argc, argv, "--lengths"));
  bool afterSaveOnly = false, whileRecordingOnly = false, inMemory = false;
  for (int i = 1; i < argc; ++i) {
    afterSaveOnly = afterSaveOnly || !std::strcmp(argv[i], "--after-save-only");
    whileRecordingOnly = whileRecordingOnly || !std::strcmp(argv[i], "--while-recording-only");
    inMemory = inMemory || !std::strcmp(argv[i], "--capture-in-memory");
  }
  std::printf("save to upload of a non-VR practice (recording paced at %.1f x real time; the capture's\n"
              "older blocks %s)\n",
              pace, inMemory ? "kept in memory" : "moved to a scratch file");
  std::printf("  %-30s %8s %12s %14s %7s %9s %9s %9s %11s %10s %9s %12s\n", "path", "length",
              "save->upload", "longest frame", "words", "at rest", "before", "peak", "over before",
              "over rest", "per s", "saved again");
  Practice practice;
  if (inMemory) practice.keepCaptureInMemory();
  practice.run(8, 0, false);  // the model loads at the first transcription; not in the figures
  for (bool streamed : {false, true}) {
    if ((streamed && afterSaveOnly) || (!streamed && whileRecordingOnly)) continue;
    for (double seconds : lengths) {
      // Transcribed after the save, nothing happens while it records, so the recording may
      // run as fast as the loop goes; transcribed while it records, no faster than the pace.
      Figures f = practice.run(seconds, streamed ? pace : 0, streamed);
      std::printf("  %-30s %6.0f s %10.2f s %11.1f ms %7zu %6.0f MB %6.0f MB %6.0f MB %8.0f MB %7.0f MB %6.3f MB %9.1f ms\n",
                  streamed ? "transcribed while it records" : "transcribed after the save", seconds,
                  f.saveToUpload, f.longestFrame * 1000, f.words, f.restMb, f.beforeMb, f.peakMb,
                  f.peakMb - f.beforeMb, f.peakMb - f.restMb, (f.peakMb - f.beforeMb) / seconds,
                  f.secondSave * 1000);
      std::fflush(stdout);
    }
  }
  std::printf("targets: under 2 s for 300 s; no frame over 16 ms, also when saved again; a 900 s\n"
              "practice's peak at most 150 MB above the app at rest (the raw capture alone is\n"
              "0.09 MB a second as 16-bit);\n"
              "at rest: the app started, before its first practice loads the recogniser's model\n");
  return 0;
}
