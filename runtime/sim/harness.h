#pragma once
// The test harness: a runtime on the simulated platform with a virtual clock. Load a real
// scene, tap, drag and type by object path, advance time, and look at what the app did:
// requests sent, pages loaded, files written, lines logged.
//
//   SimHarness h;
//   registerEntryComponents(h.registry());
//   h.http().reply(url, SimReply::ok(R"({"status_message":"ok"})"));
//   ASSERT_EQ(h.load("HomeScene"), "");
//   h.type("Canvas/panelSignIn/inputEmail", "a@b.c");
//   h.tap("Canvas/panelSignIn/buttonSignIn");
//   h.advance(0.5);
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component_type.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "runtime/sim/sim_audio_tracks.h"
#include "runtime/sim/sim_background.h"
#include "runtime/sim/sim_camera.h"
#include "runtime/sim/sim_device.h"
#include "runtime/sim/sim_http.h"
#include "runtime/sim/sim_media.h"
#include "runtime/sim/sim_speech_recognizer.h"
#include "runtime/sim/sim_web_view.h"

namespace rehearse {

struct LogLine {
  LogLevel level;
  std::string text;
};

class SimHarness {
 public:
  // Scenes come from the app's assets/scenes unless a folder is given.
  explicit SimHarness(std::filesystem::path sceneFolder = defaultSceneFolder());
  // On a data folder that outlives the harness: the same phone's app started again after it
  // was killed. The folder is the caller's; it is left as the run leaves it.
  SimHarness(std::filesystem::path sceneFolder, std::filesystem::path dataFolder);
  SimHarness(const SimHarness&) = delete;
  SimHarness& operator=(const SimHarness&) = delete;
  ~SimHarness();

  static std::filesystem::path defaultSceneFolder();

  // Components must be registered before the runtime is first used.
  ComponentRegistry& registry() { return registry_; }
  Runtime& runtime();

  // Loads a scene at once (as the app's first scene) and returns the loader's error, if any.
  std::string load(const std::string& scene);
  // One frame of dt seconds.
  void frame(double dt = 1.0 / 60);
  // Frames at `fps` until `seconds` of virtual time have passed.
  void advance(double seconds, double fps = 60);

  // Object by path from a scene root ("Canvas/panelSignIn/buttonSignIn"); throws if absent.
  Object& object(const std::string& path);
  template <class T>
  T& component(const std::string& path) {
    T* c = object(path).getComponent<T>();
    if (!c) throw std::runtime_error("object " + path + " has no such component");
    return *c;
  }
  bool isOpen(const std::string& path);

  // The user's gestures. Each throws when the path names no such control, and does what a
  // finger would: nothing on a closed or disabled control.
  void tap(const std::string& path);
  void type(const std::string& path, const std::string& text);
  void drag(const std::string& path, float value);
  void pressKey(int key) { keyboard_.press(key); }
  void setFocus(bool focused);

  SimHttp& http() { return http_; }
  SimDevice& device() { return device_; }
  SimResources& resources() { return resources_; }
  SimXr& xr() { return xr_; }
  SimWebViewHost& webViews() { return webViews_; }
  SimWebView& webView(const std::string& objectName);
  SimVideoHost& video() { return video_; }
  SimMicrophone& microphone() { return microphone_; }
  SimAudioOutput& audio() { return audio_; }
  SimBrowser& browser() { return browser_; }
  SimShareSheet& shareSheet() { return share_; }
  SimCameras& cameras() { return cameras_; }
  SimSpeechRecognizerFactory& speech() { return speech_; }
  SimBackground& background() { return background_; }
  SimAudioTracks& audioTracks() { return audioTracks_; }
  Platform& platform() { return platform_; }

  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::vector<LogLine>& log() const { return log_; }
  bool logged(const std::string& text) const;
  std::vector<std::string> logTexts() const;
  // True when any captured line contains `needle`.
  bool logContains(const std::string& needle) const;

 private:
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = true;
  double clock_ = 0;
  ComponentRegistry registry_;
  SimHttp http_{&clock_};
  SimDevice device_;
  SimResources resources_;
  SimXr xr_;
  SimKeyboard keyboard_;
  SimWebViewHost webViews_{&clock_};
  SimVideoHost video_{&clock_};
  SimMicrophone microphone_;
  SimAudioOutput audio_;
  SimBrowser browser_;
  SimShareSheet share_;
  SimCameras cameras_;
  SimSpeechRecognizerFactory speech_;
  SimBackground background_;
  SimAudioTracks audioTracks_{&clock_};
  Platform platform_;
  std::filesystem::path sceneFolder_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<LogLine> log_;
  int logSink_ = 0;
};

}  // namespace rehearse
