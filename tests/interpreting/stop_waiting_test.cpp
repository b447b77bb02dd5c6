// A page or a document that does not come: after half a minute the loading panel offers to
// stop waiting, which returns to the panel the request came from and drops the late reply. A
// save's upload is never offered to be stopped.
#include "core/stoppable_waits.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

const std::string stopButton = at::loading + "/btnStopWaiting";
const std::string nonVRUrl = "https://media.test/m2-ex1-2";
const std::string uploadUrl = serviceUrl("api/upload_audio.php");

// Scripts the documents and a plain ok for addresses under api/ before each test, so that the wait
// under test is the one the test itself sets up.
class StopWaiting : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
  }
  bool offered() { return h.isOpen(stopButton); }
};

TEST_F(StopWaiting, AStalledCatalogueCanBeLeftAndItsLateReplyIsDropped) {
  // The launch has to end without a catalogue, or the tap on the tile would have nothing left to
  // ask for and no wait would begin.
  h.http().reply(catalogueUrl, SimReply::connectionFailure("down"));
  launch();
  settle();
  // Opening the module asks again for what it lacks.
  h.http().reply(catalogueUrl, SimReply::ok(sampleCatalogue(), 100));
  h.tap(at::interpretingTile);
  h.advance(29);
  ASSERT_TRUE(h.isOpen(at::loading));
  EXPECT_FALSE(offered()) << "not before half a minute";
  // 29 + 1.5 puts the wait at 30.5 seconds, just past the half minute, while the reply is not due
  // until 100.
  h.advance(1.5);
  ASSERT_TRUE(offered());
  EXPECT_EQ(h.component<Text>(stopButton + "/label").text, "Stop waiting");
  h.tap(stopButton);
  h.frame();
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::toc)) << "the panel the request came from";
  EXPECT_TRUE(h.logContains(StoppableWaits::stoppedText));
  // By now 110.5 seconds have passed since the request, so the reply due at 100 would have been
  // taken had it not been dropped.
  h.advance(80);
  EXPECT_FALSE(events().contentJson.exists()) << "the late reply is dropped";

  // Scripts the documents anew in place of the slow catalogue reply, so the second request can be
  // answered while settling.
  scriptDocuments();
  tapAndWait(at::back);
  h.tap(at::interpretingTile);
  settle();
  EXPECT_TRUE(events().contentJson.exists()) << "asked again, and taken";
}

TEST_F(StopWaiting, AStalledPageCanBeLeftAndItsLateFinishShowsNothing) {
  openModule(2);
  tapAndWait(at::bottomMenu(2));
  ASSERT_FALSE(view().loads.empty());
  std::string page = view().loads.back();
  // A start without its finish is what makes the page stall; the test sends the finish by hand
  // further down, after the stop.
  view().pageStarted(page);
  h.advance(31);
  ASSERT_TRUE(offered());
  h.tap(stopButton);
  h.frame();
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::learning)) << "the panel the page was opened from";
  EXPECT_FALSE(view().visible());
  EXPECT_EQ(view().stops, 1) << "the load is given up, so the next one starts afresh";
  view().pageFinished(200, page);
  h.advance(1);
  EXPECT_FALSE(view().visible()) << "the late page stays hidden";
  EXPECT_FALSE(h.isOpen(at::loading));
}

TEST_F(StopWaiting, ASavesUploadIsNeverOfferedToBeStopped) {
  // Thirty seconds of a constant level at 44100 samples a second, longer than the 26 seconds the
  // practice is run for.
  h.microphone().source = std::vector<float>(44100 * 30, 0.1f);
  h.video().videos[nonVRUrl] = {750, 30, 1280, 720};
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnNonVR"));
  h.tap(at::practice + "/panelNonVR/panelNonVRReady/nonVRInstruction/btnStart");
  h.advance(0.3);
  h.advance(26, 30);
  // The upload takes 90 seconds: the check after 60 falls well past the half minute yet before the
  // reply, and 40 more reach 100, when the panel must have closed by itself.
  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})", 90));
  h.tap(at::practice + "/panelNonVR/panelEndNonVR/nonVREndInstruction/btnSave");
  h.advance(60);
  ASSERT_TRUE(h.isOpen(at::loading)) << "still uploading";
  EXPECT_FALSE(offered());
  h.advance(40);
  EXPECT_FALSE(h.isOpen(at::loading));
  // One request only: the long wait must not make the save send its recording again.
  EXPECT_EQ(h.http().requestsTo(uploadUrl).size(), 1u);
}

}  // namespace
}  // namespace rehearse::test
