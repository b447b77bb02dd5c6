/*
 * Wires the simulated devices into one Platform and drives a Runtime over them, frame by frame.
 * The runtime is made on first use, which leaves time to register components; loads, frames and
 * object lookups all reach it through runtime(). Each frame pumps the devices from a hook, and
 * afterwards the clock that some of them read is set to the runtime's time. Log lines are
 * collected from construction to destruction for the queries at the end.
 */
#include "runtime/sim/harness.h"

#include <random>

#include "engine/ui.h"

namespace rehearse {
namespace {
std::filesystem::path freshDataDir() {
  std::random_device rd;
  // Two random numbers in the name keep harnesses running side by side out of each other's
  // folders.
  auto dir = std::filesystem::temp_directory_path() / ("rehearse-sim-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

std::filesystem::path SimHarness::defaultSceneFolder() {
  return std::filesystem::path(REHEARSE_SOURCE_DIR) / "assets" / "scenes";
}

SimHarness::SimHarness(std::filesystem::path sceneFolder)
    : SimHarness(std::move(sceneFolder), freshDataDir()) {
  // The other constructor has set this to false, but the folder made here is the harness's own to
  // delete.
  ownsDataDir_ = true;
}

// The platform points at members of this object, which is why a harness cannot be copied. dataDir_
// must stay declared before device_, which is built from it.
SimHarness::SimHarness(std::filesystem::path sceneFolder, std::filesystem::path dataFolder)
    : dataDir_(std::move(dataFolder)), ownsDataDir_(false), device_(dataDir_),
      sceneFolder_(std::move(sceneFolder)) {
  platform_.http = &http_;
  platform_.device = &device_;
  platform_.resources = &resources_;
  platform_.xr = &xr_;
  platform_.keyboard = &keyboard_;
  platform_.webViews = &webViews_;
  platform_.video = &video_;
  platform_.microphone = &microphone_;
  microphone_.scratchFolder = device_.cachePath();
  platform_.audio = &audio_;
  platform_.browser = &browser_;
  platform_.shareSheet = &share_;
  platform_.cameras = &cameras_;
  platform_.speech = &speech_;
  platform_.background = &background_;
  platform_.audioTracks = &audioTracks_;
  logSink_ = log::addSink([this](LogLevel level, std::string_view line) { log_.push_back({level, std::string(line)}); });
}

SimHarness::~SimHarness() {
  // The runtime goes first, while the devices it uses still exist and the sink can still record
  // what its teardown logs.
  runtime_.reset();
  log::removeSink(logSink_);
  std::error_code ignored;
  if (ownsDataDir_) std::filesystem::remove_all(dataDir_, ignored);
}

Runtime& SimHarness::runtime() {
  if (!runtime_) {
    runtime_ = std::make_unique<Runtime>(platform_, registry_, sceneFolder_);
    // The platform's own pumps run first in every frame, before steps resume.
    runtime_->addFrameHook([this] {
      keyboard_.nextFrame();
      xr_.nextFrame();
      // Before the replies, so that work a reply starts finishes in a later frame.
      background_.deliver();
      audioTracks_.deliver();
      http_.deliver();
      video_.advance(runtime_->deltaTime());
      microphone_.advance(runtime_->deltaTime());
      audio_.advance(runtime_->deltaTime());
    });
  }
  return *runtime_;
}

std::string SimHarness::load(const std::string& scene) { return runtime().loadSceneNow(scene); }

void SimHarness::frame(double dt) {
  Runtime& r = runtime();
  r.frame(dt);
  // Set after the frame, so the hook's deliveries still compare against the time at which the
  // previous frame ended.
  clock_ = r.time();
}

void SimHarness::advance(double seconds, double fps) {
  // Whole frames, so a step due at t resumes in the first frame at or after t.
  double end = runtime().time() + seconds;
  // The last frame is cut to fit: advance(0.1, 25) runs 0.04, 0.04 and 0.02 seconds. The margin of
  // 1e-9 keeps a rounding error from adding one more tiny frame.
  double dt = 1.0 / fps;
  while (runtime().time() + 1e-9 < end) frame(std::min(dt, end - runtime().time()));
}

Object& SimHarness::object(const std::string& path) {
  Object* o = runtime().findObject(path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

// Unlike object(), a path that leads nowhere gives false instead of throwing.
bool SimHarness::isOpen(const std::string& path) {
  Object* o = runtime().findObject(path);
  return o && o->activeInHierarchy();
}

void SimHarness::tap(const std::string& path) { component<Button>(path).click(); }

void SimHarness::type(const std::string& path, const std::string& text) {
  auto& field = component<InputField>(path);
  if (!field.interactable || !field.object().activeInHierarchy()) return;
  // Typing goes character by character, as a keyboard delivers it.
  std::string typed = field.text;
  // Adds to the text already there: with "ab" in the field, typing "cd" sets "abc" and then
  // "abcd".
  for (char c : text) {
    typed += c;
    field.setText(typed);
  }
}

void SimHarness::drag(const std::string& path, float value) {
  auto& slider = component<Slider>(path);
  if (!slider.interactable || !slider.object().activeInHierarchy()) return;
  slider.beginDrag();
  slider.setValue(value);
  slider.endDrag();
}

void SimHarness::setFocus(bool focused) { runtime().applicationFocus(focused); }

SimWebView& SimHarness::webView(const std::string& objectName) {
  SimWebView* v = webViews_.view(objectName);
  if (!v) throw std::runtime_error("no web view was made for " + objectName);
  return *v;
}

// The whole line must match; logContains looks for a part.
bool SimHarness::logged(const std::string& text) const {
  for (auto& l : log_)
    if (l.text == text) return true;
  return false;
}

bool SimHarness::logContains(const std::string& needle) const {
  for (auto& l : log_)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

std::vector<std::string> SimHarness::logTexts() const {
  std::vector<std::string> out;
  for (auto& l : log_) out.push_back(l.text);
  return out;
}

}  // namespace rehearse
