// "My reports" on a screen that is not the design's size: its rows are laid out for the screen
// the first time the list opens, as every later time, and a row holds both its lines.
#include "interpreting_fixture.h"
#include "report/report_file.h"

namespace rehearse::test {
namespace {

const std::string list = "Canvas/panelReports/panelReportList";
const std::string rows = list + "/reportListView/reportListContent";
const std::string myReports = at::practiceIcons + "/btnMyReports";

class ReportList : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    report::Report r;
    r.id = "20260301T100000Z";
    r.length = 10;
    r.speech = {{1, 2}};
    r.pauses = report::pauseFigures(r.speech, r.length);
    for (const char* id : {"20260301T100000Z", "20260302T100000Z"}) {
      r.id = id;
      ASSERT_EQ(report::saveReport(h.dataDir(), r), std::nullopt);
    }
    // A phone window a third of the design's width, as the desktop's is.
    openModuleOnACanvasOf(396, 860, 2);
    tapAndWait(at::bottomMenu(4));
  }
  Rect firstRowOfTheList() {
    h.tap(myReports);
    h.frame();
    Rect first{};
    for (const auto& child : h.object(rows).children())
      if (child->activeInHierarchy() && child->name() == "reportRow") {
        first = child->getComponent<RectTransform>()->rect();
        break;
      }
    h.tap(list + "/btnCloseList");
    h.frame();
    return first;
  }
};

TEST_F(ReportList, TheFirstOpenLaysOutItsRowsAsTheSecond) {
  Rect first = firstRowOfTheList();
  Rect second = firstRowOfTheList();
  EXPECT_GT(first.width, 0);
  EXPECT_FLOAT_EQ(first.x, second.x);
  EXPECT_FLOAT_EQ(first.y, second.y);
  EXPECT_FLOAT_EQ(first.width, second.width);
  EXPECT_FLOAT_EQ(first.height, second.height);
  Rect content = h.component<RectTransform>(rows).rect();
  EXPECT_LE(first.width, content.width) << "within the list";
}

// Two lines of the row's text, at the size the window draws them, fit the label's rectangle.
TEST_F(ReportList, ARowsLabelHoldsBothLines) {
  h.tap(myReports);
  h.frame();
  for (const auto& child : h.object(rows).children()) {
    if (!child->activeInHierarchy() || child->name() != "reportRow") continue;
    auto* label = child->getComponentInChildren<Text>();
    ASSERT_NE(label->text.find('\n'), std::string::npos);
    float drawnSize = label->fontSize * 396.0f / 1284.0f;
    float lineHeight = drawnSize * 1.25f;  // a font's line spacing beyond its size
    EXPECT_GE(label->getComponent<RectTransform>()->rect().height, 2 * lineHeight) << label->text;
  }
}

}  // namespace
}  // namespace rehearse::test
