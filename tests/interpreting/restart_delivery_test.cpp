// A practice's recording across a kill of the app: one phone's data folder, the app killed at
// each point between the save and the service's reply, then started again on the same folder.
// The service is played by the test: it stores what reaches it and drops a repeat of an upload
// id it holds. Whatever the point, the recording is listed once, under its own exercise.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "audio/sound_recording_manager.h"
#include "core/files.h"
#include "core/outbox.h"
#include "core/prefs_keys.h"
#include "entry_fixture.h"
#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

namespace fs = std::filesystem;

const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string nonVRVideo = "https://media.test/m2-ex1-2";
const std::string nonVRPanel = at::practice + "/panelNonVR";
const std::string nonVRStart = nonVRPanel + "/panelNonVRReady/nonVRInstruction/btnStart";
const std::string nonVRSave = nonVRPanel + "/panelEndNonVR/nonVREndInstruction/btnSave";

enum class Flow { nonVR, pendingVR, speaking };
enum class Kill { afterSave, afterMark, uploadOut, after5xx, after2xx };

struct Case {
  const char* name;
  Flow flow;
  Kill kill;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// What the service holds: one recording per upload id, the parts of its first send.
struct Service {
  struct Stored {
    std::map<std::string, std::string> fields;
    Bytes file;
  };
  std::map<std::string, Stored> byUploadId;
  std::size_t withoutId = 0;

  void receive(const SentRequest& sent) {
    std::string id = sent.field("uploadid");
    if (id.empty()) {
      ++withoutId;
      return;
    }
    if (byUploadId.contains(id)) return;
    Stored& stored = byUploadId[id];
    for (const auto& name : sent.fieldNames()) stored.fields[name] = sent.field(name);
    if (sent.request.file) stored.file = sent.request.file->bytes;
  }
};

class RestartDelivery : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::random_device random;
    data = fs::temp_directory_path() /
           ("rehearse-restart-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(data);
    PrefsStore store(data);
    store.setString(prefs::token, "tok-1234");
    store.setString(prefs::userid, "u9");
    store.save();
  }
  void TearDown() override {
    app.reset();
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }

  // A run of the app on the phone's folder, the service answering uploads with `upload`.
  void startApp(SimReply upload) {
    app = std::make_unique<SimApp>(SimHarness::defaultSceneFolder(), data);
    SimHarness& h = app->h;
    h.device().deviceId = "dev-1";
    h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
    h.http().reply(catalogueUrl, SimReply::ok(sampleCatalogue()));
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok","data":[]})"));
    h.http().replyPrefix(siteUrl("api/"), SimReply::ok("saved"));
    h.http().reply(uploadUrl, upload);
    h.http().reply(speakingUploadUrl, upload);
    h.microphone().source = std::vector<float>(44100 * 30, 0.1f);
    h.video().videos[nonVRVideo] = {750, 30, 1280, 720};
    h.speech().resultAt(1.0, "hello");
    ASSERT_EQ(app->launch(), "");
  }
  // The app dies: what reached the service stays there, what the app held in memory is gone.
  void killApp(bool serviceStoredIt) {
    for (const auto& sent : uploads())
      if (serviceStoredIt) service.receive(sent);
    for (const auto& sent : uploads()) uploadIds.push_back(sent.field("uploadid"));
    app.reset();
  }

  SimHarness& h() { return app->h; }
  std::vector<SentRequest> uploads() {
    auto out = h().http().requestsTo(uploadUrl);
    for (auto& r : h().http().requestsTo(speakingUploadUrl)) out.push_back(r);
    return out;
  }
  PrefsStore onDisk() { return PrefsStore(data); }
  void tapAndWait(const std::string& path) {
    h().tap(path);
    h().advance(0.7);
  }
  // Frames until `done`, at most a minute of them.
  template <class Done>
  void until(Done done) {
    for (int i = 0; i < 3600 && !done(); ++i) h().frame();
    ASSERT_TRUE(done());
  }

  // The practice up to its save; what the flow leaves for the panel scene.
  void practise(Flow flow) {
    recording = mp3Of(3);
    switch (flow) {
      case Flow::nonVR: {
        h().advance(0.5);
        tapAndWait(at::interpretingTile);
        tapAndWait(at::moduleButton(2));
        tapAndWait(at::bottomMenu(4));
        tapAndWait(at::icon("btnNonVR"));
        // Transcribed only at the save, so the save's transcription takes a few frames.
        h().component<SoundRecordingManager>("EventSystem").transcribeWhileRecording = false;
        h().tap(nonVRStart);
        h().advance(0.3);
        h().advance(26, 30);
        h().tap(nonVRSave);
        until([&] { return onDisk().getString(prefs::pendingNonVRUpload) == "YES"; });
        recording = *readWholeFile(data / "presentation0.mp3");
        return;
      }
      case Flow::pendingVR:
      case Flow::speaking: break;
    }
    // What the VR scene leaves as it exits, through the running app's settings when there is
    // one: its recording, then the mark, beside the hand-off values it was started with.
    ASSERT_TRUE(writeFileReplacing(data / "presentation0.mp3", recording, nullptr));
    std::optional<PrefsStore> closed;
    if (!app) closed.emplace(data);
    PrefsStore& store = app ? app->services.prefs : *closed;
    if (flow == Flow::pendingVR) {
      store.setInt(prefs::module, 3);
      store.setString(prefs::ex, "ex2");
      store.setString(prefs::level, "advanced");
      store.setString(prefs::pendingUploadAudio, "YES");
    } else {
      store.setInt(prefs::PSVRID, 42);
      store.setString(prefs::PSVRExitAction, "SAVE");
      store.setString(prefs::PSVRQuitAction, "QUIT");
    }
    store.save();
  }

  bool transcribedHalfway() {
    auto streams = h().speech().streams();
    return !streams.empty() && streams.back().samples.size() > 12 * 44100;
  }

  fs::path data;
  std::unique_ptr<SimApp> app;
  Service service;
  std::vector<std::string> uploadIds;
  Bytes recording;
};

TEST_P(RestartDelivery, TheRecordingIsListedOnceUnderItsOwnExercise) {
  const Case c = GetParam();
  const bool vrScene = c.flow != Flow::nonVR;
  // ---- the first run, killed ----
  SimReply first = c.kill == Kill::after5xx ? SimReply::withStatus(500, "down")
                                            : SimReply::ok(R"({"status_message":"ok"})", 1000);
  if (c.kill == Kill::afterSave && vrScene) {
    practise(c.flow);  // the scene marked its save; the panel scene never ran after it
  } else {
    startApp(first);
    practise(c.flow);
    switch (c.kill) {
      case Kill::afterSave: break;
      case Kill::afterMark:
        if (c.flow == Flow::nonVR)
          until([&] { return transcribedHalfway(); });
        else
          until([&] {
            std::string mark = c.flow == Flow::speaking ? onDisk().getString(prefs::PSVRExitAction)
                                                        : onDisk().getString(prefs::pendingUploadAudio);
            return mark == "PENDINGSAVE" || mark == "PROCESSING";
          });
        break;
      case Kill::uploadOut:
      case Kill::after2xx: until([&] { return !uploads().empty(); }); break;
      case Kill::after5xx:
        until([&] { return !uploads().empty(); });
        h().advance(1);
        break;
    }
    if (c.kill == Kill::afterSave || c.kill == Kill::afterMark)
      EXPECT_TRUE(uploads().empty()) << "killed before the upload left";
    killApp(c.kill == Kill::after2xx);
  }

  // ---- started again on the same folder, the service answering ----
  startApp(SimReply::ok(R"({"status_message":"ok"})"));
  h().advance(10);
  for (const auto& sent : uploads()) {
    service.receive(sent);
    uploadIds.push_back(sent.field("uploadid"));
  }

  ASSERT_EQ(service.byUploadId.size(), 1u) << "listed exactly once";
  EXPECT_EQ(service.withoutId, 0u);
  for (const std::string& id : uploadIds) EXPECT_EQ(id, service.byUploadId.begin()->first);
  const Service::Stored& stored = service.byUploadId.begin()->second;
  EXPECT_EQ(stored.file, recording);
  switch (c.flow) {
    case Flow::nonVR:
      EXPECT_EQ(stored.fields.at("module"), "2");
      EXPECT_EQ(stored.fields.at("ex"), "ex1_elementary");
      break;
    case Flow::pendingVR:
      EXPECT_EQ(stored.fields.at("module"), "3");
      EXPECT_EQ(stored.fields.at("ex"), "ex2_advanced");
      break;
    case Flow::speaking: EXPECT_EQ(stored.fields.at("recordid"), "42"); break;
  }
  EXPECT_EQ(stored.fields.at("token"), "tok-1234");
  EXPECT_TRUE(outboxEntries(outboxFolder(data)).empty()) << "nothing left to send";
  PrefsStore settings = onDisk();
  EXPECT_EQ(settings.getString(prefs::pendingNonVRUpload), "");
  EXPECT_NE(settings.getString(prefs::pendingUploadAudio), "PROCESSING");
  EXPECT_NE(settings.getString(prefs::pendingUploadAudio), "YES");
  EXPECT_EQ(settings.getString(prefs::PSVRExitAction), "");
}

// A public-speaking save that a killed run left half done goes as itself at the next start;
// the practice after it is the interpreting one it is, not taken for the talk.
TEST_F(RestartDelivery, ASpeakingSaveLeftAtStartIsSentAsItselfAndTheNextPracticeAsItsOwn) {
  practise(Flow::speaking);
  PrefsStore left(data);
  left.setString(prefs::PSVRExitAction, "PENDINGSAVE");
  left.save();
  startApp(SimReply::ok(R"({"status_message":"ok"})"));
  h().advance(3);
  auto talks = h().http().requestsTo(speakingUploadUrl);
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0].field("recordid"), "42");
  EXPECT_EQ(onDisk().getString(prefs::PSVRExitAction), "");

  practise(Flow::nonVR);
  until([&] { return !h().http().requestsTo(uploadUrl).empty(); });
  h().advance(1);
  EXPECT_EQ(h().http().requestsTo(speakingUploadUrl).size(), 1u);
  auto sent = h().http().requestsTo(uploadUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("module"), "2");
  EXPECT_EQ(sent[0].field("ex"), "ex1_elementary");
  EXPECT_FALSE(h().isOpen(nonVRPanel)) << "back from the practice, as after any save";
  EXPECT_TRUE(h().isOpen(at::practice));
}

std::vector<Case> everyKillOfEveryFlow() {
  const std::pair<Flow, const char*> flows[] = {
      {Flow::nonVR, "NonVR"}, {Flow::pendingVR, "PendingVR"}, {Flow::speaking, "Speaking"}};
  const std::pair<Kill, const char*> kills[] = {{Kill::afterSave, "AfterSave"},
                                                {Kill::afterMark, "AfterTheMark"},
                                                {Kill::uploadOut, "WithTheUploadOut"},
                                                {Kill::after5xx, "After5xx"},
                                                {Kill::after2xx, "After2xxUnheard"}};
  static std::vector<std::string> names;
  std::vector<Case> cases;
  names.reserve(15);
  for (auto [flow, flowName] : flows)
    for (auto [kill, killName] : kills) {
      names.push_back(std::string(flowName) + killName);
      cases.push_back({names.back().c_str(), flow, kill});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKill, RestartDelivery, testing::ValuesIn(everyKillOfEveryFlow()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rehearse::test
