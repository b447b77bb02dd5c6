// Every request of every flow of the main scene answered badly: no connection, an HTTP 500, an
// empty body, half a body, or the right body half a minute late. Whatever comes, the loading
// panel goes once the answer is in, and the user is left on a panel they can act on. Each case
// prints how long the loading panel stood; the late answers show that a request has no time
// limit of its own, so the panel stands for as long as the answer takes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "core/prefs_keys.h"
#include "interpreting_fixture.h"
#include "network_faults.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

class NetworkFaults;

struct Flow {
  const char* name;
  // Scripts the flow's requests with the fault, then plays the user's part that sends them.
  void (*run)(NetworkFaults& test, SimHarness& h, const Fault& fault);
  // What the user must be left on.
  std::vector<std::string> usable;
  // The request the fault reaches, which the flow must have sent.
  std::string sends = "";
  // Long enough for each of the flow's requests in turn to come half a minute late.
  double seconds = 35;
};

void documentsAnswering(SimHarness& h, const Fault& fault) {
  h.http().reply(catalogueUrl, fault.reply(sampleCatalogue()));
  h.http().reply(questionnaireUrl, fault.reply(R"({"q1":"pops://forms.test/q1"})"));
  h.http().reply(surveyUrl, fault.reply(R"({"s1":"pops://forms.test/s1"})"));
}

const Fault& good = goodAnswer;

const std::string checkUrl = serviceUrl("api/get_saved_record.php");
const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string recordingUrl = "https://files.test/rec1.mp3";
const std::string assessFormUrl = "https://media.test/m2-ex1-7";
const std::string nonVRVideoUrl = "https://media.test/m2-ex1-2";
const std::string oneRecording = R"({"status_message":"ok","data":[{"id":"id1",)"
                                 R"("savedtime":"2026-03-01 10:00","audio":")" +
                                 recordingUrl + R"("}]})";
const std::string statusOk = R"({"status_message":"ok"})";
const std::string practiceIcons = at::practiceIcons;

class NetworkFaults : public InterpretingTest,
                      public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
 public:
  void SetUp() override {}  // each flow starts from its own state
  // A stored session, a good profile and the module's documents answered by `documents`: the
  // main scene opens on the landing panel.
  void startSignedIn(const Fault& documents, std::optional<SimReply> profile = std::nullopt) {
    InterpretingTest::SetUp();
    if (profile) h.http().reply(profileUrl, *profile);
    documentsAnswering(h, documents);
    EXPECT_EQ(h.load("HomeScene"), "");
    h.advance(0.5);
  }
  // Signed in, every answer good so far, on the practice panel of module 2 whose saved-record
  // check found one recording.
  void openPractice() {
    startSignedIn(good);
    h.http().reply(checkUrl, SimReply::ok(oneRecording));
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(statusOk));
    h.tap(at::interpretingTile);
    h.advance(0.7);
    tapAndWait(at::moduleButton(2));
    tapAndWait(at::bottomMenu(4));
  }
  // From now on every call of the service's and the site's API is answered with the fault.
  void failTheApi(const Fault& fault) {
    h.http().reply(checkUrl, fault.reply(oneRecording));
    h.http().replyPrefix(serviceUrl("api/"), fault.reply(statusOk));
    h.http().replyPrefix(siteUrl("api/"), fault.reply("saved"));
  }
  void openSavedList() {
    tapAndWait(at::icon("btnSavedRecording"));
    ASSERT_TRUE(h.isOpen(at::savedList));
  }
  // The list open, and its one recording's file answered with the fault.
  void openListWithItsRecordingFailing(const Fault& fault) {
    openPractice();
    openSavedList();
    Bytes mp3 = mp3Of(1);
    h.http().reply(recordingUrl, fault.reply(std::string(mp3.begin(), mp3.end())));
  }
  void tapInFirstCell(const std::string& control) {
    ASSERT_FALSE(events().cells.empty());
    events().cells.front()->find(control)->getComponent<Button>()->click();
    h.advance(0.7);
  }
  // "presentation0.mp3" as a VR scene leaves it.
  void leaveARecording() {
    Bytes mp3 = mp3Of(2);
    std::ofstream(h.dataDir() / "presentation0.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  }
  void tapAndWait(const std::string& path) { InterpretingTest::tapAndWait(path); }
  InterpretingEvents& events() { return InterpretingTest::events(); }
  PrefsStore& prefs() { return services.prefs; }
  double lastLoadingWithin(double seconds) { return lastOpenWithin(h, at::loading, seconds); }
};

const Flow flows[] = {
    {"sign-in",
     [](NetworkFaults&, SimHarness& h, const Fault& fault) {
       documentsAnswering(h, good);
       h.http().reply(signInUrl, fault.reply(R"({"status_message":"ok","token":"tok-1234","userid":"u9"})"));
       h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
       EXPECT_EQ(h.load("HomeScene"), "");
       h.advance(0.5);
       h.type(at::email, "a@b.c");
       h.tap(at::signInButton);
     },
     {at::signInPanel, at::landing}},
    {"profile",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.startSignedIn(good, fault.reply(profileReply("ok")));
     },
     {at::landing, at::signInPanel}},
    {"profile pictures",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       h.http().replyPrefix("https://cdn.test/", fault.reply("\x89PNG\r\n\x1a\n"));
       t.startSignedIn(good);
     },
     {at::landing}},
    {"interpreting documents",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.startSignedIn(fault);
       h.tap(at::interpretingTile);
     },
     {at::interpreting, at::landing}},
    {"download command",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.startSignedIn(good);
       h.webView("webview").setCurrentUrl(serviceUrl("menu.php?lang=EN"));
       h.http().reply("https://files.test/guide.pdf", fault.reply("%PDF-1.4 the guide"));
       EXPECT_TRUE(h.webView("webview").sendCommand("downloads://files.test/guide.pdf"));
     },
     {at::landing}},
    {"saved-record check",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.startSignedIn(good);
       h.http().reply(checkUrl, fault.reply(oneRecording));
       h.tap(at::interpretingTile);
       h.advance(0.7);
       t.tapAndWait(at::moduleButton(2));
       t.tapAndWait(at::bottomMenu(4));
     },
     {practiceIcons},
     checkUrl},
    {"saved recording delete",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.openPractice();
       t.openSavedList();
       t.failTheApi(fault);
       t.tapInFirstCell("btnDelete");
       t.tapAndWait(at::removeOverlay + "/removeRecordingBG/btnConfirmRemove");
     },
     {at::savedList},
     serviceUrl("api/delete_saved_record.php"),
     70},
    {"saved recording share to the forum",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.openPractice();
       t.openSavedList();
       t.failTheApi(fault);
       t.tapInFirstCell("btnForum");
     },
     {at::savedList, at::forum},
     serviceUrl("api/interpreting_share_to_forum.php")},
    {"saved recording play",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.openListWithItsRecordingFailing(fault);
       t.tapInFirstCell("btnPlay");
     },
     {at::savedList},
     recordingUrl},
    {"saved recording download and share",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.openListWithItsRecordingFailing(fault);
       t.tapInFirstCell("btnDownload");
     },
     {at::savedList},
     recordingUrl},
    {"self-assessment form download",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.openPractice();
       t.tapAndWait(at::icon("btnAnswers"));
       t.failTheApi(fault);
       h.http().reply(assessFormUrl, fault.reply("%PDF-1.4 the form"));
       t.tapAndWait(at::answers + "/btnAssessForm");
     },
     {at::answers},
     assessFormUrl},
    {"non-VR practice upload",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       h.video().videos[nonVRVideoUrl] = {750, 30, 1280, 720};
       h.microphone().source = std::vector<float>(44100 * 30, 0.1f);
       t.openPractice();
       t.tapAndWait(at::icon("btnNonVR"));
       h.tap(at::practice + "/panelNonVR/panelNonVRReady/nonVRInstruction/btnStart");
       h.advance(0.3);
       h.advance(26, 30);
       t.failTheApi(fault);
       h.tap(at::practice + "/panelNonVR/panelEndNonVR/nonVREndInstruction/btnSave");
     },
     {practiceIcons, at::savedList},
     uploadUrl,
     70},
    {"non-VR source video",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       // The player fetches the stream itself: a late one prepares late, any other fails.
       bool late = isLate(fault);
       h.video().videos[nonVRVideoUrl] = {750, 30, 1280, 720, late ? 30.0 : 0.0, false,
                                          late ? "" : fault.name};
       t.openPractice();
       t.tapAndWait(at::icon("btnNonVR"));
     },
     {at::practice + "/panelNonVR/panelNonVRReady"}},
    {"pending VR upload",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.startSignedIn(good);
       t.leaveARecording();
       t.failTheApi(fault);
       t.prefs().setString(prefs::pendingUploadAudio, "YES");
     },
     {at::landing},
     uploadUrl,
     70},
    {"public-speaking VR upload",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.startSignedIn(good);
       t.leaveARecording();
       t.failTheApi(fault);
       t.prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
       t.prefs().setInt(prefs::PSVRID, 42);
       t.events().PSVRSave();
     },
     {at::landing},
     speakingUploadUrl},
    {"pre-VR panel",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.openPractice();
       t.failTheApi(fault);
       t.tapAndWait(at::icon("btnVR"));
       h.tap(at::preVR + "/preVRBG/btnStartVR");
     },
     {at::preVR, at::practice}},
};

TEST_P(NetworkFaults, NoFlowLeavesItsLoadingPanelUpOnceTheAnswerIsIn) {
  const Flow& flow = flows[std::get<0>(GetParam())];
  const Fault& fault = faults[std::get<1>(GetParam())];
  flow.run(*this, h, fault);
  // Past the late answers and the three seconds a refused session waits before it signs out.
  const double loadingUntil = lastLoadingWithin(flow.seconds);
  EXPECT_FALSE(h.isOpen(at::loading)) << flow.name << ", " << fault.name;
  if (!flow.sends.empty()) {
    EXPECT_FALSE(h.http().requestsTo(flow.sends).empty()) << flow.name << ": nothing sent";
  }
  bool usable = false;
  for (auto& panel : flow.usable) usable |= h.isOpen(panel);
  EXPECT_TRUE(usable) << flow.name << ", " << fault.name << ": not left on a panel the user can act on";
  std::cout << flow.name << ", " << fault.name << ": loading panel up for "
            << (loadingUntil < 0 ? 0.0 : loadingUntil) << " s\n";
}

std::string caseName(const ::testing::TestParamInfo<NetworkFaults::ParamType>& info) {
  return caseNameOf(flows[std::get<0>(info.param)].name, faults[std::get<1>(info.param)]);
}

INSTANTIATE_TEST_SUITE_P(EveryFlowEveryFault, NetworkFaults,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(flows)),
                                            ::testing::Range<std::size_t>(0, std::size(faults))),
                         caseName);

}  // namespace
}  // namespace rehearse::test
