// What a screen reader and the keyboard are given of a frame: roles, names and states from
// the nodes and the picture table, reading order, what a covering panel hides, focus order.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "runtime/qt/rules/ui_access.h"
#include "runtime/qt/rules/ui_frame.h"
#include "runtime/sim/harness.h"
#include "vr/vr_components.h"

namespace rehearse {
namespace {

// Loads the "Access" scene into a simulated runtime and checks the flat list that accessNodes
// makes from a collected UiFrame and the picture table. nodes() collects anew at each call, so a
// test that changes the scene runs h.frame() first and then asks again. Focus moves are checked by
// node id, and idOf() takes its ids from a later collection than the list under test, so an object
// has to keep its id from one collection to the next. Label parsing and the gaze node are tested
// without this fixture.
class UiAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(h.load("Access"), "");
    h.frame();
  }
  std::vector<AccessNode> nodes() { return accessNodes(UiFrame::collect(h.runtime(), nullptr), labels); }
  // Matches by the object's address and gives 0 for an object that is not exposed; nextFocus takes
  // the same 0 as "nothing focused yet".
  std::uint64_t idOf(const std::string& path) {
    for (const auto& n : nodes())
      if (n.object == &h.object(path)) return n.id;
    return 0;
  }

  SimHarness h{std::filesystem::path(QT_TEST_SCENES)};
  // In C++ source "\\n" is a backslash and an n, which part the rows of one label, while "\n" ends
  // the table's line. One line ends in "\r\n" and its label must still come out as "Sign in".
  PictureLabels labels = PictureLabels::parse(
      "# path\tlabel\n"
      "EN/signIn\tSign in\r\n"
      "EN/forgot\tForgot password?\n"
      "EN/menu\t*Modules|Learning\n"
      "EN/modules\tModule 1\\nModule 2\n"
      "logo\tRehearse\\nInterpreting\n");
};

// The defaults let a row name its flags only where they are set: a fourth value is disabled, a
// fifth is selected.
struct Expected {
  AccessRole role;
  std::string name;
  std::string value;
  bool disabled = false, selected = false;
};

TEST_F(UiAccessTest, EveryVisibleNodeHasItsRoleNameAndStateInReadingOrder) {
  const std::vector<Expected> expected = {
      {AccessRole::StaticText, "Welcome", ""},
      {AccessRole::StaticText, "E-mail", ""},
      // Named by the text just above it, not by its placeholder.
      {AccessRole::TextField, "E-mail", "ann@example.com"},
      {AccessRole::StaticText, "Password", ""},
      {AccessRole::TextField, "Password", ""},  // a password's text is never given out
      {AccessRole::Button, "Sign in", ""},
      // One row, left to right, although the right one comes first in the scene.
      {AccessRole::Button, "Create account", ""},
      {AccessRole::Button, "Forgot password?", "", true},
      // Controls over the cells of a one-row picture are tabs; "*" marks the selected one.
      {AccessRole::Tab, "Modules", "", false, true},
      {AccessRole::Tab, "Learning", ""},
      {AccessRole::ListRow, "Module 1", ""},
      {AccessRole::ListRow, "Module 2", ""},
      {AccessRole::StaticText, "Volume", ""},
      {AccessRole::Slider, "Volume", "0.5"},
      {AccessRole::Alert, "Wrong password", ""},
      {AccessRole::Image, "Rehearse, Interpreting", ""},
  };
  auto got = nodes();
  // Fatal, because the loop below indexes both lists by the same position; the position is also
  // what checks the reading order.
  ASSERT_EQ(got.size(), expected.size()) << "the button off the screen is left out";
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // Compared by name so that a failure prints words; the std::string on one side makes it a
    // comparison of text, not of pointers.
    EXPECT_EQ(accessRoleName(got[i].role), std::string(accessRoleName(expected[i].role)));
    EXPECT_EQ(got[i].name, expected[i].name);
    EXPECT_EQ(got[i].value, expected[i].value);
    EXPECT_EQ(got[i].disabled, expected[i].disabled);
    EXPECT_EQ(got[i].selected, expected[i].selected);
  }
  // Index 4 is the "Password" field of the table above: its value is empty, so the flag is what
  // tells it from an ordinary empty field.
  EXPECT_TRUE(got[4].password);
}

TEST_F(UiAccessTest, APanelOverTheOthersHidesThemAndTakesTheFocusOrder) {
  h.object("Canvas/panelLoading").setActive(true);
  h.frame();
  auto got = nodes();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "Still waiting…");
  EXPECT_EQ(got[0].role, AccessRole::Alert) << "named as a loading notice";
  EXPECT_EQ(got[1].name, "Stop waiting");
  std::uint64_t stop = idOf("Canvas/panelLoading/buttonStop");
  EXPECT_EQ(nextFocus(got, idOf("Canvas/panel/buttonSignIn"), true), stop)
      << "a control that went under the panel gives the focus to the panel's first";
  // The notice takes no focus, so the one button left is its own successor.
  EXPECT_EQ(nextFocus(got, stop, true), stop);
}

TEST_F(UiAccessTest, TabWalksTheControlsInReadingOrderSkipsDisabledOnesAndWraps) {
  auto got = nodes();
  const std::vector<std::string> order = {
      "Canvas/panel/inputEmail", "Canvas/panel/inputPassword", "Canvas/panel/buttonSignIn",
      "Canvas/panel/buttonSignUp", "Canvas/panel/menu/tabModules", "Canvas/panel/menu/tabLearning",
      "Canvas/panel/list/row1", "Canvas/panel/list/row2", "Canvas/panel/slider"};
  // Starting from 0 makes the first step land on the first control; each later step starts where
  // the last one ended. The disabled "Forgot password?" is missing from the order, between
  // buttonSignUp and tabModules.
  std::uint64_t at = 0;
  for (const auto& path : order) {
    at = nextFocus(got, at, true);
    EXPECT_EQ(at, idOf(path)) << path;
  }
  // Here at is the slider, the last control, so one more step forward wraps to the e-mail field.
  EXPECT_EQ(nextFocus(got, at, true), idOf(order.front()));
  EXPECT_EQ(nextFocus(got, idOf(order.front()), false), idOf(order.back()));
  // With nothing focused, going backwards enters at the end; an empty list has no control to give
  // and answers 0.
  EXPECT_EQ(nextFocus(got, 0, false), idOf(order.back()));
  EXPECT_EQ(nextFocus({}, 0, true), 0u);
}

TEST_F(UiAccessTest, AScrolledAwayOrFadedNodeIsNotExposed) {
  // The heading stays active and is only moved far off the screen, while the button is switched
  // off: two separate ways out of the list.
  h.component<RectTransform>("Canvas/panel/heading").anchoredPosition = {0, 5000};
  h.object("Canvas/panel/buttonSignIn").setActive(false);
  h.frame();
  for (const auto& n : nodes()) {
    EXPECT_NE(n.name, "Welcome");
    EXPECT_NE(n.name, "Sign in");
  }
}

TEST(PictureLabelCells, GridsRowsColumnsAndTheHighlight) {
  // Two rows, the second split by "|". The column count belongs to a cell's own row, 1 for "Put it
  // in" and 2 for "Close", whereas rows counts the whole label; row and column start at 0.
  auto cells = labelCells("Put it in\\n*Start|Close");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].text, "Put it in");
  EXPECT_EQ(cells[0].columns, 1);
  EXPECT_EQ(cells[1].text, "Start");
  EXPECT_TRUE(cells[1].highlighted);
  EXPECT_EQ(cells[2].row, 1);
  EXPECT_EQ(cells[2].column, 1);
  EXPECT_EQ(cells[2].columns, 2);
  EXPECT_EQ(cells[2].rows, 2);
  // The empty cell after the last "|" adds no comma. The marks "*", "#" and "_" are not spoken,
  // nor is a word led by "@", so a cell holding nothing but "@forum" drops out.
  EXPECT_EQ(spokenLabel("第1單元\\n*第2單元|"), "第1單元, 第2單元");
  EXPECT_EQ(spokenLabel("#Questionnaires\\n_Before the course|*#Now"), "Questionnaires, Before the course, Now");
  EXPECT_EQ(spokenLabel("*@view_module Modules|@mic Practice|@forum"), "Modules, Practice");
  // A path with an empty label and a line without a tab are both looked up as absent, so find()
  // never hands out an empty name for them.
  auto table = PictureLabels::parse("blank\t\nnoTab\n\tnoPath\nok\tOK\n");
  EXPECT_EQ(table.find("blank"), nullptr);
  EXPECT_EQ(table.find("noTab"), nullptr);
  ASSERT_NE(table.find("ok"), nullptr);
  EXPECT_EQ(*table.find("ok"), "OK");
}

TEST(GazeForAScreenReader, NamesTheTargetByTheWordsOnItAndNothingWhenThereAreNone) {
  SimHarness h;
  registerVrComponents(h.registry());
  ASSERT_EQ(h.load("VRDemoScene"), "");
  const Rect screen{0, 0, 2788, 1284};
  const PictureLabels none;
  // No name means that no node at all is expected. Pitch grows downwards: 13.2 looks down at the
  // buttons, -40 up at the ceiling.
  struct Case {
    float yaw, pitch;
    std::optional<std::string> name;
  } cases[] = {
      {11.3f, 13.2f, "Slide 2"},  // the label beside the button, not the other one
      {-11.3f, 13.2f, "Slide 1"},
      {0, -40, std::nullopt},     // the ceiling: nothing to say
  };
  // Holds the id of the last node found; 0 until then, so the first case has nothing to compare
  // with.
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    h.xr().look(c.yaw, c.pitch);
    for (int i = 0; i < 10; ++i) h.frame();
    auto node = gazeNode(h.runtime(), none, screen);
    ASSERT_EQ(node.has_value(), c.name.has_value());
    if (!node) continue;
    EXPECT_EQ(node->name, *c.name);
    EXPECT_EQ(node->role, AccessRole::Alert) << "a new target is announced";
    if (id) EXPECT_EQ(node->id, id) << "one node whose name changes";
    id = node->id;
  }
}

}  // namespace
}  // namespace rehearse
