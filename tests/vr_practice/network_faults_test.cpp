// The VR scenes with their requests answered badly (the faults of network_faults.h): the
// interpreting booth's voice track, and the speaking room whose activity log holds the loading
// panel while its slides are read from the files the practice record left, each file as the
// same fault would have left it. Whatever comes, the loading panel goes once the answer is in
// and the user can start, or is told why not and can leave.
#include <iostream>

#include "network_faults.h"
#include "tests/core/test_images.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

class VRNetworkFaults;

struct Flow {
  const char* name;
  void (*run)(VRNetworkFaults& test, const Fault& fault);
  bool (*usable)(VRNetworkFaults& test);
  std::string sends;
};

class VRNetworkFaults : public VRPracticeTest,
                        public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
 public:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
  }
  void boothWithItsVoiceTrack(const Fault& fault) {
    Bytes mp3 = mp3Of(4);
    h.http().reply(voiceUrl, fault.reply(std::string(mp3.begin(), mp3.end())));
    h.http().replyPrefix(activityUrl, fault.reply(R"({"status_message":"ok"})"));
    enterInterpreting("1", 0);
  }
  // Three slides, each file holding what the fault's reply would have written; none for a
  // connection that never answered.
  void roomWithItsSlides(const Fault& fault) {
    prefs().setInt(prefs::noOfSlides, 3);
    prefs().setString(prefs::PSVRScene, "business");
    prefs().setInt(prefs::recordLength, 5);
    prefs().setInt(prefs::PSVRID, 42);
    Bytes jpeg = sampleJpeg();
    SimReply written = fault.reply(std::string(jpeg.begin(), jpeg.end()));
    for (int i = 0; i < 3; ++i) {
      auto file = h.dataDir() / ("slide" + std::to_string(i) + ".jpg");
      if (written.replied) writeFile(file, written.body);
      else std::filesystem::remove(file);
    }
    h.http().replyPrefix(activityUrl, fault.reply(R"({"status_message":"ok"})"));
    enter("PSVRScene");
  }
  bool open(const std::string& path) { return h.isOpen(path); }
  // What the first monitor shows: a slide file or the picture in its place.
  bool monitorShowsSomething() {
    Material& m = materialOf(vr::monitor1);
    return !m.picture.empty() || m.mainTexture;
  }
  double lastLoadingWithin(double seconds) { return lastOpenWithin(h, vr::loading, seconds); }
};

const Flow flows[] = {
    {"interpreting voice track",
     [](VRNetworkFaults& t, const Fault& fault) { t.boothWithItsVoiceTrack(fault); },
     [](VRNetworkFaults& t) { return t.open(vr::start) || t.open(vr::audioProblem); },
     voiceUrl},
    {"speaking room slides",
     [](VRNetworkFaults& t, const Fault& fault) { t.roomWithItsSlides(fault); },
     [](VRNetworkFaults& t) { return t.open(vr::start) && t.monitorShowsSomething(); },
     activityUrl},
};

TEST_P(VRNetworkFaults, NoSceneLeavesItsLoadingPanelUpOnceTheAnswerIsIn) {
  const Flow& flow = flows[std::get<0>(GetParam())];
  const Fault& fault = faults[std::get<1>(GetParam())];
  flow.run(*this, fault);
  const double loadingUntil = lastLoadingWithin(40);
  EXPECT_FALSE(h.isOpen(vr::loading)) << flow.name << ", " << fault.name;
  EXPECT_FALSE(h.http().requestsTo(flow.sends).empty()) << flow.name << ": nothing sent";
  EXPECT_TRUE(flow.usable(*this)) << flow.name << ", " << fault.name
                                  << ": neither ready nor saying why not";
  std::cout << flow.name << ", " << fault.name << ": loading panel up for "
            << (loadingUntil < 0 ? 0.0 : loadingUntil) << " s\n";
}

std::string caseName(const ::testing::TestParamInfo<VRNetworkFaults::ParamType>& info) {
  return caseNameOf(flows[std::get<0>(info.param)].name, faults[std::get<1>(info.param)]);
}

INSTANTIATE_TEST_SUITE_P(EveryFlowEveryFault, VRNetworkFaults,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(flows)),
                                            ::testing::Range<std::size_t>(0, std::size(faults))),
                         caseName);

}  // namespace
}  // namespace rehearse::test
