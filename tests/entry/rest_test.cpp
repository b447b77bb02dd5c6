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

// A reply that takes long leaves the loading panel up; the loop sleeps, but wakes when its
// slow-loading notice is due.
TEST_F(AtRest, TheLoadingPanelWakesTheLoopForItsNotice) {
  h.http().reply(signInUrl, SimReply::ok(R"({"status_message":"ok"})", 60));
  launch();
  settle();
  h.tap(at::signInButton);
  h.advance(1);
  ASSERT_TRUE(h.isOpen(at::loading));
  const auto& label = h.component<Text>("Canvas/panelLoading/label");
  std::string before = label.text;
  double due = fromNow();
  EXPECT_GT(due, 3.5);
  EXPECT_LT(due, 4.5);
  h.advance(due + 0.05);
  EXPECT_NE(label.text, before) << "the notice is shown when the loop wakes for it";
  EXPECT_EQ(fromNow(), never);
}

}  // namespace
}  // namespace rehearse::test
