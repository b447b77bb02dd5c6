// The public speaking module's flows with every request answered badly (the faults of
// network_faults.h): its documents, the practice record and its slides, the lecture video and
// the upload once the VR scene was left with a save. Whatever comes, the loading panel goes
// once the answer is in and the user is left where they can act; each case prints how long the
// loading panel stood.
#include <iostream>

#include "audio/wav_to_mp3.h"
#include "core/files.h"
#include "network_faults.h"
#include "runtime/sim/sim_media.h"
#include "speaking_fixture.h"
#include "test_images.h"

namespace rehearse::test {
namespace {

const std::string recordUrl =
    serviceUrl("api/get_speak_vr_practice_record.php?recordid=7" + identitySuffix);
const std::string slidesBase = "https://media.test/slides/";
const std::string record = R"({"resourcesBaseURL":")" + slidesBase +
                           R"(","galleries":[{"ID":70,"numberOfPages":3,"path":"talk7/page",)"
                           R"("extension":"jpg","scene":"business","esttime":"5"}]})";
const std::string lectureUrl = "https://media.test/video/ps2.mp4";
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");

std::string slideUrl(int i) { return slidesBase + "talk7/page" + std::to_string(i) + ".jpg"; }

class SpeakingNetworkFaults;

struct Flow {
  const char* name;
  // Scripts the flow's requests with the fault, then plays the user's part that sends them.
  void (*run)(SpeakingNetworkFaults& test, SimHarness& h, const Fault& fault);
  // Whether the user is left where they can act.
  bool (*usable)(SpeakingNetworkFaults& test, SimHarness& h);
  // The request the fault reaches, which the flow must have sent.
  std::string sends = "";
};

class SpeakingNetworkFaults
    : public SpeakingTest,
      public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
 public:
  void SetUp() override { SpeakingTest::SetUp(); }
  // The module's documents answered by `fault`, then the module opened from the landing panel.
  void openWithDocuments(const Fault& fault) {
    h.http().reply(catalogueUrl, fault.reply(speakingCatalogue()));
    h.http().reply(questionnaireUrl, fault.reply(R"({"q1":"pops://forms.test/q1"})"));
    h.http().reply(surveyUrl, fault.reply(R"({"s1":"https://forms.test/s1"})"));
    openTheModule();
  }
  // The VR practice page's "create", with the record and the slides answered as given.
  void createPractice(SimReply recordReply, const Fault& slides) {
    scriptDocuments();
    openVRPractice();
    h.http().reply(recordUrl, std::move(recordReply));
    Bytes jpeg = sampleJpeg();
    for (int i = 0; i < 3; ++i)
      h.http().reply(slideUrl(i), slides.reply(std::string(jpeg.begin(), jpeg.end())));
    ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
  }
  void leaveVRWithASave(const Fault& fault) {
    scriptDocuments();
    openVRPractice();
    services.prefs.setInt(prefs::PSVRID, 70);
    AudioClip clip{"tone", 1, 44100, std::vector<float>(44100, 0.1f)};
    auto mp3 = WavToMp3::ConvertWavToMp3(clip, 64);
    ASSERT_TRUE(mp3 && writeFileReplacing(h.dataDir() / "presentation0.mp3", *mp3, nullptr));
    h.http().reply(speakingUploadUrl, fault.reply(R"({"status":"ok"})"));
    services.prefs.setString(prefs::PSVRExitAction, "SAVE");
    services.prefs.setString(prefs::PSVRQuitAction, "QUIT");
  }
  // Module 2's lecture tab, its activity log answered with the fault too. The player fetches
  // the stream itself: a late one prepares late, any other fails.
  void openLecture(const Fault& fault) {
    bool late = isLate(fault);
    h.video().videos[lectureUrl] = {901, 30, 1280, 720, late ? 30.0 : 0.0, false,
                                    late ? "" : fault.name};
    scriptDocuments();
    openModule(2);
    h.http().replyPrefix(serviceUrl("api/userlog.php"), fault.reply(R"({"status_message":"ok"})"));
    h.tap(at::psTab(3));
  }
  SimWebView& view() { return SpeakingTest::view(); }
};

// The pre-VR panel with its close control: the way back to the page.
bool preVRCanClose(SpeakingNetworkFaults&, SimHarness& h) { return h.isOpen(at::psClosePreVR); }

const Flow flows[] = {
    {"public-speaking documents",
     [](SpeakingNetworkFaults& t, SimHarness&, const Fault& fault) { t.openWithDocuments(fault); },
     [](SpeakingNetworkFaults&, SimHarness& h) {
       return h.isOpen(at::ps) || h.isOpen(at::landing);
     },
     catalogueUrl},
    {"practice record",
     [](SpeakingNetworkFaults& t, SimHarness&, const Fault& fault) {
       t.createPractice(fault.reply(record), goodAnswer);
     },
     preVRCanClose, recordUrl},
    {"slide downloads",
     [](SpeakingNetworkFaults& t, SimHarness&, const Fault& fault) {
       t.createPractice(SimReply::ok(record), fault);
     },
     preVRCanClose, slideUrl(2)},
    {"lecture video",
     [](SpeakingNetworkFaults& t, SimHarness&, const Fault& fault) { t.openLecture(fault); },
     [](SpeakingNetworkFaults&, SimHarness& h) {
       return h.isOpen(at::psBack) && h.isOpen(at::psLecture);
     }},
    {"upload after the VR scene",
     [](SpeakingNetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.leaveVRWithASave(fault);
       h.frame();
     },
     [](SpeakingNetworkFaults& t, SimHarness&) {
       return t.view().userInteraction && t.view().opacity == 1;
     },
     speakingUploadUrl},
};

TEST_P(SpeakingNetworkFaults, NoFlowLeavesItsLoadingPanelUpOnceTheAnswerIsIn) {
  const Flow& flow = flows[std::get<0>(GetParam())];
  const Fault& fault = faults[std::get<1>(GetParam())];
  flow.run(*this, h, fault);
  const double loadingUntil = lastOpenWithin(h, at::loading, 40);
  EXPECT_FALSE(h.isOpen(at::loading)) << flow.name << ", " << fault.name;
  if (!flow.sends.empty()) {
    EXPECT_FALSE(h.http().requestsTo(flow.sends).empty()) << flow.name << ": nothing sent";
  }
  EXPECT_TRUE(flow.usable(*this, h))
      << flow.name << ", " << fault.name << ": not left where the user can act";
  std::cout << flow.name << ", " << fault.name << ": loading panel up for "
            << (loadingUntil < 0 ? 0.0 : loadingUntil) << " s\n";
}

std::string caseName(const ::testing::TestParamInfo<SpeakingNetworkFaults::ParamType>& info) {
  return caseNameOf(flows[std::get<0>(info.param)].name, faults[std::get<1>(info.param)]);
}

INSTANTIATE_TEST_SUITE_P(EveryFlowEveryFault, SpeakingNetworkFaults,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(flows)),
                                            ::testing::Range<std::size_t>(0, std::size(faults))),
                         caseName);

}  // namespace
}  // namespace rehearse::test
