// The home scene lets the app's frame loop sleep once nothing moves or waits, and names the
// time it has work again.
#include <limits>

#include "entry_fixture.h"

namespace rehearse::test {
namespace {

constexpr double never = std::numeric_limits<double>::infinity();

class AtRest : public EntryTest {
 protected:
  double fromNow() { return h.runtime().restsUntil() - h.runtime().time(); }
  // At rest once the panel stands and the replies have come.
  void expectRestAfterLaunch(const std::string& panel) {
    h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
    launch();
    settle();
    ASSERT_TRUE(h.isOpen(panel));
    EXPECT_EQ(fromNow(), never);
  }
};

TEST_F(AtRest, TheSignInPanelRestsOnceSettled) { expectRestAfterLaunch(at::signInPanel); }

TEST_F(AtRest, TheLandingPanelRestsOnceSettled) {
  storeSession("tok-1", "u1");
  expectRestAfterLaunch(at::landing);
}

TEST_F(AtRest, AModulePanelMovingInIsBusyUntilItStands) {
  storeSession("tok-1", "u1");
  h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
  launch();
  settle();
  ASSERT_EQ(fromNow(), never);
  h.tap(at::interpretingTile);
  h.frame();
  EXPECT_EQ(fromNow(), 0);
  settle();
  EXPECT_TRUE(h.isOpen(at::interpreting));
  EXPECT_EQ(fromNow(), never);
}

// A reply that takes long leaves the loading panel up; between the steps of its turning
// indicator the loop sleeps, and the slow-loading notice comes when due.
TEST_F(AtRest, TheLoadingPanelSleepsBetweenItsIndicatorsStepsAndShowsItsNotice) {
  h.http().reply(signInUrl, SimReply::ok(R"({"status_message":"ok"})", 60));
  launch();
  settle();
  h.tap(at::signInButton);
  h.advance(1);
  ASSERT_TRUE(h.isOpen(at::loading));
  const auto& label = h.component<Text>("Canvas/panelLoading/label");
  std::string before = label.text;
  double due = fromNow();
  EXPECT_GT(due, 0);
  EXPECT_LT(due, 0.1);
  h.advance(3.8);
  EXPECT_EQ(label.text, before);
  h.advance(0.4);
  EXPECT_NE(label.text, before) << "the notice is shown when due";
}

}  // namespace
}  // namespace rehearse::test
