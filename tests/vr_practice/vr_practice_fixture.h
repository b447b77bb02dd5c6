#pragma once
// The VR practice scenes loaded over the real main scene on the simulated phone, as the pre-VR
// panels load them, with a signed-in user and the service answering the activity log.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/prefs_keys.h"
#include "engine/audio_source.h"
#include "engine/nodes3d.h"
#include "interpreting_fixture.h"
#include "vr/interpreting_vr_events.h"
#include "vr/ps_vr_events.h"
#include "vr/recentering.h"

namespace rehearse::test {

inline const std::string activityUrl = serviceUrl("api/userlog.php");
inline const std::string voiceUrl = "https://media.test/vr/voice-2-1.mp3";
inline const std::string interpretingScene = "InterpretationVRiOSScene";

namespace vr {
inline const std::string events = "EventSystems";
inline const std::string camera = "Main Camera";
inline const std::string recordingTime = camera + "/recordingTime";
inline const std::string env = "Environment";
inline const std::string loading = env + "/panelLoading";
inline const std::string start = env + "/startPracticeButton";
inline const std::string end = env + "/panelEndRecording";
inline const std::string indicator = env + "/recordingIndicator";
inline const std::string cameraScreen = env + "/phoneCameraScreen";
inline const std::string audioProblem = env + "/audioProblemMsg";
inline const std::string voice = env + "/voiceTrack";
inline const std::string ps = "VR";
inline const std::string monitor1 = env + "/monitors/monitor1";
inline const std::string monitor2 = env + "/monitors/monitor2";
inline const std::string dummyCube = env + "/monitors/dummyCube";
inline const std::string next = env + "/slideButtons/btnNext";
inline const std::string last = env + "/slideButtons/btnLast";
inline const std::string stop = env + "/slideButtons/btnStop";
inline std::string marker(const std::string& name) { return env + "/hallMarkers/" + name; }
}  // namespace vr

inline std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class VRPracticeTest : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.microphone().source = std::vector<float>(44100 * 10, 0.1f);
  }
  // Signed in, on the landing panel.
  void startApp() {
    scriptDocuments();
    launch();
    settle();
  }
  PrefsStore& prefs() { return services.prefs; }

  // Loads the scene additively and runs its first frame, in which its controllers start.
  // The phone is in the viewer, on its side: no turn to portrait recenters early.
  void enter(const std::string& scene) {
    h.device().orientation = DeviceOrientation::LandscapeLeft;
    h.runtime().loadSceneAdditive(scene);
    h.frame();  // added at the end of this frame
    h.frame();  // started
  }
  bool loaded(const std::string& scene) { return h.runtime().scene(scene) != nullptr; }
  // A save and exit leaves once the recording and its transcript are written, which the
  // recording manager does away from the frame: frames until the scene is gone, a few at most.
  void untilLeft(const std::string& scene) {
    for (int i = 0; i < 120 && loaded(scene); ++i) h.frame();
  }

  // The interpreting scene for an exercise with this panorama, its voice track `seconds` long.
  void enterInterpreting(const std::string& panorama = "1", double seconds = 4) {
    prefs().setString(prefs::VRScene, panorama);
    prefs().setString(prefs::VRVoiceURL, voiceUrl);
    prefs().setInt(prefs::module, 2);
    prefs().setString(prefs::ex, "ex1");
    prefs().setString(prefs::level, "elementary");
    if (seconds > 0) h.http().reply(voiceUrl, SimReply::bytes(mp3Of(seconds)));
    enter(interpretingScene);
  }
  // Past the first recentering, with the voice track in.
  void untilReady() { h.advance(3.2); }

  // Turns the head to the object's middle for a frame.
  void lookAt(const std::string& path) {
    Vec3 at = localToWorld(h.object(path)).t;
    constexpr float degrees = 180 / 3.14159265f;
    h.xr().look(std::atan2(at.x, at.z) * degrees,
                std::atan2(-at.y, std::hypot(at.x, at.z)) * degrees);
    h.frame();
  }
  // Looks at the object and pulls the viewer's trigger, as a user does.
  void gazeAndTrigger(const std::string& path) {
    lookAt(path);
    h.xr().pullTrigger();
    h.frame();
  }

  InterpretingVREvents& interpreting() { return h.component<InterpretingVREvents>(vr::events); }
  PSVREvents& speaking() { return h.component<PSVREvents>(vr::ps); }
  Skybox& sky() { return h.component<Skybox>(vr::camera); }
  float exposure() { return sky().getFloat("_Exposure"); }
  AudioSource& voice() { return h.component<AudioSource>(vr::voice); }
  std::string label(const std::string& path) { return h.component<TextMesh>(path).text; }
  Material& materialOf(const std::string& path) { return h.component<MeshRenderer>(path).material; }
  std::filesystem::path recording() { return h.dataDir() / "presentation0.mp3"; }
};

}  // namespace rehearse::test
