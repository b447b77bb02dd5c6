// The automation mode: its line script and how a run of it reports and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/ui.h"
#include "platform/keyboard.h"
#include "runtime/qt/rules/automation_script.h"
#include "runtime/qt/rules/rest_rule.h"
#include "runtime/qt/rules/script_host.h"
#include "runtime/qt/rules/script_runner.h"
#include "runtime/sim/harness.h"
#include "vr/vr_components.h"

namespace rehearse {
namespace {

using Kind = ScriptStep::Kind;

TEST(AutomationScript, ReadsEveryCommand) {
  // The comment and the blank line at the top make no step but still count as lines. Two typed
  // texts test the edges: "Ada  Lovelace" must keep both its blanks, and a type line with nothing
  // after the path gives an empty text.
  ParsedScript s = parseAutomationScript(
      "# a comment\n"
      "\n"
      "tap Canvas/panel/button\n"
      "type Canvas/panel/input Ada  Lovelace\n"
      "type Canvas/panel/input \n"
      "wait 0.5\n"
      "wait-open Canvas/panel\n"
      "wait-open Canvas/panel 2.5\n"
      "wait-closed Canvas/loading 30\n"
      "wait-file /tmp/service-gone\n"
      "wait-text Canvas/panel/label Welcome back\n"
      "expect-open Canvas/panel\n"
      "expect-text Canvas/panel/label Hi 你好\n"
      "web-command webview close://menu?x=1\n"
      "orientation landscape-left\n"
      "key A\n"
      "key Escape\n"
      "key Backtab\n"
      "key Enter\n"
      "tab-to Canvas/panel/button\n"
      "expect-focus Canvas/panel/button\n"
      "write  two  words\n"
      "screenshot out.png\n"
      "look -12.5 30\n"
      "trigger\n"
      "xr-close\n"
      "xr-gear\n"
      "expect-gaze Environment/button\n"
      "expect-picture Environment/monitor slides/demo2\n"
      "quit\n");
  ASSERT_EQ(s.error, "");
  // One row for each step, in script order. Waits on a condition get 10 seconds when the line
  // names no timeout, while expectations carry 0 because they are not given time. A plain wait
  // keeps its word "0.5" as the target beside the parsed number. A letter key becomes its
  // character code. For write, one blank after the command is dropped and the rest is text, so
  // "write  two  words" gives " two  words" with its leading blank.
  struct Expected {
    Kind kind;
    const char* target;
    const char* text;
    double seconds;
    int key = 0;
  } expected[] = {
      {Kind::Tap, "Canvas/panel/button", "", 0},
      {Kind::Type, "Canvas/panel/input", "Ada  Lovelace", 0},
      {Kind::Type, "Canvas/panel/input", "", 0},
      {Kind::Wait, "0.5", "", 0.5},
      {Kind::WaitOpen, "Canvas/panel", "", 10},
      {Kind::WaitOpen, "Canvas/panel", "", 2.5},
      {Kind::WaitClosed, "Canvas/loading", "", 30},
      {Kind::WaitFile, "/tmp/service-gone", "", 10},
      {Kind::WaitText, "Canvas/panel/label", "Welcome back", 10},
      {Kind::ExpectOpen, "Canvas/panel", "", 0},
      {Kind::ExpectText, "Canvas/panel/label", "Hi 你好", 0},
      {Kind::WebCommand, "webview", "close://menu?x=1", 0},
      {Kind::Orientation, "landscape-left", "", 0},
      {Kind::Key, "A", "", 0, 'A'},
      {Kind::Key, "Escape", "", 0, Keyboard::Escape},
      {Kind::Key, "Backtab", "", 0, ScriptKey::Backtab},
      {Kind::Key, "Enter", "", 0, ScriptKey::Enter},
      {Kind::TabTo, "Canvas/panel/button", "", 0},
      {Kind::ExpectFocus, "Canvas/panel/button", "", 0},
      {Kind::Write, "", " two  words", 0},
      {Kind::Screenshot, "out.png", "", 0},
      {Kind::Look, "-12.5", "", 0},
      {Kind::Trigger, "", "", 0},
      {Kind::XrClose, "", "", 0},
      {Kind::XrGear, "", "", 0},
      {Kind::ExpectGaze, "Environment/button", "", 0},
      {Kind::ExpectPicture, "Environment/monitor", "slides/demo2", 0},
      {Kind::Quit, "", "", 0},
  };
  // This must stop the test on a mismatch, since the loop below runs over the parsed steps and
  // would index past the end of the table if there were more of them.
  ASSERT_EQ(s.steps.size(), std::size(expected));
  for (std::size_t i = 0; i < s.steps.size(); ++i) {
    SCOPED_TRACE(s.steps[i].source);
    EXPECT_EQ(s.steps[i].kind, expected[i].kind);
    EXPECT_EQ(s.steps[i].target, expected[i].target);
    EXPECT_EQ(s.steps[i].text, expected[i].text);
    EXPECT_DOUBLE_EQ(s.steps[i].seconds, expected[i].seconds);
    EXPECT_EQ(s.steps[i].key, expected[i].key);
  }
  EXPECT_EQ(s.steps[0].line, 3);
  // The table has no columns for the angles: it sees just the first word of the look line, as the
  // target. The parsed pair is checked here, and the step must be found before the iterator is
  // used.
  auto look = std::find_if(s.steps.begin(), s.steps.end(), [](auto& step) { return step.kind == Kind::Look; });
  ASSERT_NE(look, s.steps.end());
  EXPECT_DOUBLE_EQ(look->yaw, -12.5);
  EXPECT_DOUBLE_EQ(look->pitch, 30);
}

TEST(AutomationScript, RefusesAScriptWithAnUnusableLine) {
  // The first case has a good line before the bad one, to show that the number is that of the bad
  // line and that the good step is thrown away too. Other cases cover too few words, too many
  // words and words of the wrong kind. Key names are case-sensitive: "a" is refused although "A"
  // is a key.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"tap a\ntapp b\n", "line 2: unknown command tapp"},
      {"tap\n", "line 1: tap needs 1 argument(s)"},
      {"web-command webview\n", "line 1: web-command needs 2 argument(s)"},
      {"wait soon\n", "line 1: wait needs a number of seconds, not soon"},
      {"wait -1\n", "line 1: wait needs a number of seconds, not -1"},
      {"wait-open a later\n", "line 1: wait-open timeout must be a number of seconds, not later"},
      {"wait-closed a soon\n", "line 1: wait-closed timeout must be a number of seconds, not soon"},
      {"quit now\n", "line 1: unexpected words after quit: now"},
      {"key\n", "line 1: key needs 1 argument(s)"},
      {"key a\n", "line 1: key needs a letter A to Z, Escape, Tab, Backtab, Enter, Space, Left, Right, Up or Down, not a"},
      {"key AB\n", "line 1: key needs a letter A to Z, Escape, Tab, Backtab, Enter, Space, Left, Right, Up or Down, not AB"},
      {"key F1\n", "line 1: key needs a letter A to Z, Escape, Tab, Backtab, Enter, Space, Left, Right, Up or Down, not F1"},
      {"key A B\n", "line 1: unexpected words after key: B"},
      {"look left 10\n", "line 1: look needs two angles in degrees, yaw and pitch"},
      {"look 10\n", "line 1: look needs 2 argument(s)"},
  };
  for (const auto& c : cases) {
    ParsedScript s = parseAutomationScript(c.text);
    EXPECT_EQ(s.error, c.error) << c.text;
    // A script with an error yields no steps, so a caller cannot run the part before the mistake.
    EXPECT_TRUE(s.steps.empty());
  }
}

// Records what the runner asked of the window; taps click the button as a finger would.
class FakeHost : public ScriptHost {
 public:
  // One entry for each recorded request, in the order the runner made them. Look and the viewer
  // controls go straight to the simulated headset and leave no entry.
  std::vector<std::string> calls;
  // As in the other methods here, an empty return means the request was carried out, and other
  // text is the reason the step fails with. A target without a Button is recorded and not clicked.
  std::string tap(Object& target) override {
    calls.push_back("tap " + target.path());
    if (auto* b = target.getComponent<Button>()) b->click();
    return {};
  }
  // The target must carry an InputField, since the pointer is used directly. The field is really
  // filled, so a later expect-text can read the text back.
  std::string type(Object& target, const std::string& text) override {
    calls.push_back("type " + target.path() + " " + text);
    target.getComponent<InputField>()->setText(text);
    return {};
  }
  // There is no focused widget behind this host, so the text is recorded and goes nowhere.
  std::string write(const std::string& text) override {
    calls.push_back("write " + text);
    return {};
  }
  std::string webCommand(const std::string& view, const std::string& url) override {
    calls.push_back("web-command " + view + " " + url);
    return {};
  }
  std::string orientation(const std::string& name) override {
    calls.push_back("orientation " + name);
    // One name is refused, so that a test can follow a host's own reason into the runner's output.
    return name == "sideways" ? "unknown orientation sideways" : "";
  }
  std::string key(int key) override {
    // The code is written as a decimal number, so Escape shows up as "key 27".
    calls.push_back("key " + std::to_string(key));
    return {};
  }
  std::string screenshot(const std::string& file) override {
    calls.push_back("screenshot " + file);
    return {};
  }
  // Borrowed from the harness and null until a test sets it. It must be set before a script with
  // look, trigger, xr-close or xr-gear runs, because those methods use it directly.
  SimXr* xr = nullptr;
  std::string look(double yaw, double pitch) override {
    xr->look(float(yaw), float(pitch));
    return {};
  }
  // Trigger, close and gear lines share this one entry point, and the control tells them apart.
  std::string viewer(ViewerControl control) override {
    if (control == ViewerControl::Trigger) xr->pullTrigger();
    if (control == ViewerControl::Close) xr->pressClose();
    if (control == ViewerControl::Gear) xr->pressGear();
    return {};
  }
};

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host gets the headset of this test's own harness. A failed load on the next line keeps
    // the test body from running, so tests need not check the scene again.
    host.xr = &h.xr();
    ASSERT_EQ(h.load("Controls"), "");
  }

  // Runs the script frame by frame (1/60 s of virtual time each) until it ends.
  int run(const std::string& text, double limit = 30) {
    ParsedScript s = parseAutomationScript(text);
    // EXPECT rather than ASSERT, because ASSERT leaves with a bare return and this function
    // returns an int. A script with an error has no steps.
    EXPECT_EQ(s.error, "");
    // Lines are appended and not cleared here, so a test that runs several scripts clears them
    // itself when it counts lines.
    ScriptRunner runner(s.steps, h.runtime(), host, [this](const std::string& line) { lines.push_back(line); });
    for (double t = 0; t < limit; t += 1.0 / 60) {
      // The frame comes before the poll, so a change a test made just before the run has been
      // through one frame when the first step looks at it. The first poll happens at time 0.
      h.frame();
      // An empty result means the script is still going. Otherwise it is the exit code: 0 for
      // success, 1 for a failed step. The -1 below is neither, so it cannot pass for a result of
      // the runner.
      if (auto code = runner.poll(t)) return *code;
    }
    ADD_FAILURE() << "the script did not end";
    return -1;
  }

  // The button opens or closes the overlay a while after the tap, as a panel does after a
  // reply.
  void tapSetsOverlayAfter(double seconds, bool open) {
    auto& button = h.component<Button>("Canvas/panel/button");
    // The connection outlives the run that first uses it, so a later tap in the same test starts
    // the timer again.
    button.clicked.connect(button, [this, &button, seconds, open] {
      // The inner lambda captures nothing and takes its values as parameters. Parameters are kept
      // in the coroutine's frame, while captures live in the lambda object, which is gone by the
      // time the wait ends. The overlay is passed by reference and must outlive the wait.
      button.start([](Object& overlay, double seconds, bool open) -> Step<> {
        co_await wait(seconds);
        overlay.setActive(open);
      }(h.object("Canvas/overlay"), seconds, open));
    });
  }

  // Runs it as the window's loop does: frames while anything is due, and a sleep (one long
  // frame) whenever the runtime and the runner may wait. Returns the exit code; the sleeps
  // taken go to `sleeps`.
  int runSleeping(const std::string& text, std::vector<double>& sleeps, double limit = 30) {
    ParsedScript s = parseAutomationScript(text);
    EXPECT_EQ(s.error, "");
    ScriptRunner runner(s.steps, h.runtime(), host, [this](const std::string& line) { lines.push_back(line); });
    // Kept across the whole loop, because the rule remembers how many quiet frames came before.
    RestRule rest;
    double dt = 1.0 / 60;
    // No increment in the loop head: the time advances by the length of the frame just run, which
    // may be a whole sleep.
    for (double t = 0; t < limit;) {
      h.frame(dt);
      t += dt;
      // Time moves before the poll, so the first poll comes at 1/60 s, not at 0 as in run().
      if (auto code = runner.poll(t)) return *code;
      // The sooner of two needs decides. The runtime gives a point on its own clock, so its
      // current time is taken off to get a duration; the runner's answer is used as a duration
      // already. Leaving out the runtime would sleep past a timed step such as the overlay's.
      double wait = std::min(h.runtime().restsUntil() - h.runtime().time(), runner.nextPoll(t));
      // Nothing is painted in this loop, so paint never counts as work here.
      double sleep = rest.after(wait, false);
      // Infinity means that neither the runtime nor the runner has anything due, so a real loop
      // would wait for an outside event that no one here sends.
      if (std::isinf(sleep)) {
        ADD_FAILURE() << "slept for good with the script still running";
        return -1;
      }
      // The sleep becomes the length of the next frame, with one refresh as the floor. A sleep of
      // 1.9 s gives one frame of 1.9 s; a sleep of 0 gives the usual 1/60 s. Just the longer ones
      // are recorded as sleeps.
      dt = sleep > 1.0 / 60 ? sleep : 1.0 / 60;
      if (sleep > 1.0 / 60) sleeps.push_back(sleep);
    }
    ADD_FAILURE() << "the script did not end";
    return -1;
  }

  // Built anew for each test, together with the host and the lines, so overlays opened or fields
  // filled in one test do not show in the next.
  SimHarness h{std::filesystem::path(QT_TEST_SCENES)};
  FakeHost host;
  std::vector<std::string> lines;
};

// Seconds of a step's line ("ok      1.500 s  wait 1").
double secondsOf(const std::string& line) { return std::stod(line.substr(5)); }

TEST_F(ScriptRunTest, EachStepPrintsOneLineAndASuccessfulScriptEndsWithZero) {
  int code = run(
      "type Canvas/panel/input ada@example.org\n"
      "expect-text Canvas/panel/input ada@example.org\n"
      "expect-text Canvas/panel/button/label OK\n"
      "expect-open Canvas/panel/button\n"
      "web-command webview signout://\n"
      "key Escape\n"
      "quit\n"
      "tap Canvas/panel/button\n");
  EXPECT_EQ(code, 0);
  // Six steps and the quit print a line; the tap after it leaves none.
  ASSERT_EQ(lines.size(), 7u) << "nothing after quit runs";
  EXPECT_TRUE(lines[0].starts_with("ok ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("  type Canvas/panel/input ada@example.org")) << lines[0];
  // Expectations and quit are settled without the host, so the key press is the last call it saw.
  EXPECT_EQ(host.calls.back(), "key 27");
}

// A message the user must see: open is not enough, it must be on the screen and on top.
TEST_F(ScriptRunTest, ExpectVisibleWantsTheObjectOnTheScreenAndOnTop) {
  struct Case {
    const char* name;
    // Called with true to set the case up and with false to undo it, because the cases share one
    // scene. An arrangement that is not undone would spoil the cases after it.
    void (*arrange)(SimHarness&, bool on);
    std::string reason;  // empty: visible
  };
  // The last case hides the panel, not the button itself: an object counts as open when its
  // parents are active too. Its switch is inverted, since "on" here means closed.
  const Case cases[] = {
      {"shown", [](SimHarness&, bool) {}, ""},
      {"under an overlay", [](SimHarness& h, bool on) { h.object("Canvas/overlay").setActive(on); },
       "Canvas/overlay lies over Canvas/panel/button"},
      {"partly off the screen",
       [](SimHarness& h, bool on) {
         h.component<RectTransform>("Canvas/panel/button").anchoredPosition.x = on ? 500 : 0;
       },
       "Canvas/panel/button is not wholly on the screen"},
      {"closed", [](SimHarness& h, bool on) { h.object("Canvas/panel").setActive(!on); },
       "Canvas/panel/button is not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(h, true);
    lines.clear();
    // The expected reason also decides the exit code: 0 when it is empty, 1 otherwise. The frame
    // that run() steps first lets the moved or hidden object settle before it is judged.
    EXPECT_EQ(run("expect-visible Canvas/panel/button\n"), c.reason.empty() ? 0 : 1);
    ASSERT_EQ(lines.size(), 1u);
    if (!c.reason.empty()) EXPECT_TRUE(lines[0].ends_with(": " + c.reason)) << lines[0];
    c.arrange(h, false);
  }
}

TEST_F(ScriptRunTest, WhatIsTypedIntoAPasswordFieldNeverReachesTheOutput) {
  const std::string password = "s3cret-Pa55";
  // The last line fails on purpose. This gives the exit code 1 and puts a failure line about the
  // password field into the output, where the usual reason would quote the field's text.
  EXPECT_EQ(run("type Canvas/panel/secret " + password + "\n" +
                "expect-text Canvas/panel/secret " + password + "\n" +
                "type Canvas/panel/input visible@example.org\n" +
                "write " + password + "\n" +
                "expect-text Canvas/panel/secret wrong-guess\n"),
            1);
  EXPECT_EQ(h.component<InputField>("Canvas/panel/secret").text, password) << "the text itself is typed";
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].ends_with("  type Canvas/panel/secret ********")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("  expect-text Canvas/panel/secret ********")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("visible@example.org")) << "other fields echo as typed";
  EXPECT_TRUE(lines[3].ends_with("  write ********")) << "it goes wherever the focus is";
  EXPECT_TRUE(lines[4].starts_with("FAIL ")) << lines[4];
  // The secret must be missing from the failure reason as well as from the echoed steps. A wrong
  // guess is hidden too, since it may be nearly the real text.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find("wrong-guess"), std::string::npos) << line;
  }
}

TEST_F(ScriptRunTest, TheFirstFailedExpectationEndsTheRunWithItsReason) {
  // The first two scripts go on with a tap after the failing line. If the runner carried on, that
  // tap would appear among the host's calls. The others fail in different ways: no text on the
  // object, no such object, an object that is closed, and a refusal by the host.
  struct Case {
    const char* script;
    const char* reason;
  } cases[] = {
      {"expect-text Canvas/panel/button/label Cancel\ntap Canvas/panel/button\n", "the text is \"OK\""},
      {"expect-open Canvas/overlay\ntap Canvas/panel/button\n", "Canvas/overlay is not open"},
      {"expect-text Canvas/panel Hi\n", "Canvas/panel has no text"},
      {"tap Canvas/nothing\n", "no object Canvas/nothing"},
      {"tap Canvas/overlay\n", "Canvas/overlay is not open"},
      {"orientation sideways\n", "unknown orientation sideways"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Lines and calls pile up over runs, so both are emptied for each script; otherwise the count
    // of one line would fail from the second case on.
    lines.clear();
    host.calls.clear();
    EXPECT_EQ(run(c.script), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("FAIL ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(std::string(": ") + c.reason)) << lines[0];
    for (const auto& call : host.calls) EXPECT_NE(call, "tap Canvas/panel/button") << "ran past the failure";
  }
}

TEST_F(ScriptRunTest, WaitOpenWaitsForThePanelOrGivesUpAtItsTimeout) {
  // The tap starts a timer of 0.5 s, well inside the 2 s the wait allows. The expect-open after it
  // has no patience of its own, so it passes only if the wait really held the script back.
  tapSetsOverlayAfter(0.5, true);
  EXPECT_EQ(run("tap Canvas/panel/button\nwait-open Canvas/overlay 2\nexpect-open Canvas/overlay\n"), 0);

  // Closed again for the second half. No tap follows, so nothing opens it and the 0.3 s run out.
  h.object("Canvas/overlay").setActive(false);
  lines.clear();
  EXPECT_EQ(run("wait-open Canvas/overlay 0.3\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": Canvas/overlay is still not open")) << lines[0];
}

TEST_F(ScriptRunTest, WaitClosedWaitsUntilThePanelHasGoneOrGivesUp) {
  // The overlay must be open before the tap, or the wait would be met at once and prove nothing.
  h.object("Canvas/overlay").setActive(true);
  tapSetsOverlayAfter(0.5, false);
  EXPECT_EQ(run("tap Canvas/panel/button\nwait-closed Canvas/overlay 2\n"), 0);
  EXPECT_FALSE(h.object("Canvas/overlay").activeInHierarchy());

  h.object("Canvas/overlay").setActive(true);
  lines.clear();
  EXPECT_EQ(run("wait-closed Canvas/overlay 0.3\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": Canvas/overlay is still open")) << lines[0];
  lines.clear();
  // The line names no timeout, so the default of 10 s applies. That lies within the 30 s run()
  // allows, so the result is the runner's 1 and not a script that did not end.
  EXPECT_EQ(run("wait-closed Canvas/nothing\n"), 1) << "a mistyped path is not a closed panel";
}

TEST_F(ScriptRunTest, ALoopThatSleepsKeepsTheScriptsTiming) {
  tapSetsOverlayAfter(0.5, true);
  std::vector<double> sleeps;
  EXPECT_EQ(runSleeping("wait 2\ntap Canvas/panel/button\nwait-open Canvas/overlay 3\nwait 1.5\n"
                        "expect-open Canvas/overlay\nquit\n",
                        sleeps),
            0);
  ASSERT_EQ(lines.size(), 6u);
  // The printed time counts from the start of the run, not of the step. The wait begins at the
  // first poll, at 1/60 s, so it ends at about 2.017 s. The tolerance is tight enough to notice
  // one extra frame of 0.0167 s.
  EXPECT_NEAR(secondsOf(lines[0]), 1.0 / 60 + 2, 0.002) << "from its first frame: " << lines[0];
  // Differences of two lines give the length of a step. Two frames of slack are allowed, because
  // the loop needs a quiet frame before it sleeps and a change may be seen one frame late.
  EXPECT_NEAR(secondsOf(lines[2]) - secondsOf(lines[1]), 0.5, 2.0 / 60) << "the overlay's timed step woke the loop";
  EXPECT_NEAR(secondsOf(lines[3]) - secondsOf(lines[2]), 1.5, 2.0 / 60) << lines[3];
  ASSERT_FALSE(sleeps.empty());
  // Stepping through the waits would give the right times too, so the sleeps are checked on their
  // own. The 2 s wait should yield one of nearly its full length.
  EXPECT_GT(*std::max_element(sleeps.begin(), sleeps.end()), 1.0) << "the waits were slept, not stepped";
}

TEST_F(ScriptRunTest, WaitTextWaitsForTheTextThatComesWithAReplyOrGivesUp) {
  auto& button = h.component<Button>("Canvas/panel/button");
  // The label is handed to the coroutine as a parameter, and its text changes half a second after
  // the tap, within the default timeout of 10 s.
  button.clicked.connect(button, [this, &button] {
    button.start([](Text& label) -> Step<> {
      co_await wait(0.5);
      label.text = "Welcome back";
    }(h.component<Text>("Canvas/panel/button/label")));
  });
  EXPECT_EQ(run("tap Canvas/panel/button\nwait-text Canvas/panel/button/label Welcome back\n"), 0);

  lines.clear();
  // No tap follows, so the label keeps its text until the default timeout ends. The reason then
  // quotes what was there instead.
  EXPECT_EQ(run("wait-text Canvas/panel/button/label Goodbye\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": the text is \"Welcome back\"")) << lines[0];
  lines.clear();
  // An object that can hold no text gets its own reason, which tells a wrong path from a text that
  // has not come.
  EXPECT_EQ(run("wait-text Canvas/panel Hi\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": Canvas/panel has no text")) << lines[0];
}

// What a test does to the app from outside shows as a file; the script waits for it, and for
// no longer than its timeout.
TEST_F(ScriptRunTest, WaitFileWaitsUntilTheFileIsThereOrGivesUp) {
  auto folder = std::filesystem::path(::testing::TempDir()) / "wait-file";
  // Cleared first, since a file left by an earlier run would end the wait before the button had
  // done its part.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto signal = (folder / "done").string();
  auto& button = h.component<Button>("Canvas/panel/button");
  button.clicked.connect(button, [&button, signal] {
    // The path is taken by value, so the coroutine has its own copy across the wait. The stream is
    // a temporary, closed at the end of its statement.
    button.start([](std::string path) -> Step<> {
      co_await wait(0.5);
      std::ofstream(path) << "done\n";
    }(signal));
  });
  EXPECT_EQ(run("tap Canvas/panel/button\nwait-file " + signal + " 2\n"), 0);

  lines.clear();
  auto missing = (folder / "never").string();
  // The last word is the timeout, and the reason names the path without it.
  EXPECT_EQ(run("wait-file " + missing + " 0.3\n"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(": no file " + missing)) << lines[0];
  std::filesystem::remove_all(folder);
}

// The VR lines on the app's demo scene: the gaze is where the head looks, and a trigger
// clicks what it rests on.
TEST(ScriptRunVr, LookTriggerAndTheGazeAndPictureExpectations) {
  SimHarness h;
  // The scene uses these components, so they are registered before it is loaded.
  registerVrComponents(h.registry());
  ASSERT_EQ(h.load("VRDemoScene"), "");
  FakeHost host;
  host.xr = &h.xr();
  std::vector<std::string> lines;
  // The first expectation fixes the picture before the trigger, so the later one proves a change.
  // The short waits give the scene frames to start and to act on the click. The last line is meant
  // to fail: the head has turned away from the button, which shows that the gaze follows the head
  // and does not stick to its last target.
  ParsedScript s = parseAutomationScript(
      "wait 0.2\n"
      "expect-picture Environment/monitor slides/demo1\n"
      "look 11.3 13.2\n"
      "expect-gaze Environment/buttonSecond\n"
      "trigger\n"
      "wait 0.1\n"
      "expect-picture Environment/monitor slides/demo2\n"
      "look 0 -40\n"
      "expect-gaze Environment/buttonSecond\n");
  ASSERT_EQ(s.error, "");
  ScriptRunner runner(s.steps, h.runtime(), host, [&](const std::string& line) { lines.push_back(line); });
  std::optional<int> code;
  // This loop does not report a script that never ends. The code stays empty then, and the
  // comparison with 1 below fails.
  for (double t = 0; t < 5 && !code; t += 1.0 / 60) {
    h.frame();
    code = runner.poll(t);
  }
  EXPECT_EQ(code, 1);
  ASSERT_EQ(lines.size(), 9u);
  // Index 6 is the picture after the trigger and index 8 the gaze after turning away; indexes
  // count script lines from 0.
  EXPECT_TRUE(lines[6].starts_with("ok ")) << lines[6];
  EXPECT_TRUE(lines[8].ends_with(": the gaze rests on nothing")) << lines[8];
}

}  // namespace
}  // namespace rehearse
