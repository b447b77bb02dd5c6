#pragma once
// Runs an automation script against the live app, one step per drawn frame, so that every
// expectation looks at the state a person would see. Each step prints one line:
//
//   ok   12.345 s  tap Canvas/panelSignIn/buttonSignIn
//   FAIL 14.002 s  expect-text Canvas/panelLanding/greetings Hi Demo: the text is "Hi "
//
// with the time since the process started. The first failure ends the run with exit code 1.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/qt/rules/automation_script.h"

namespace rehearse {

class Runtime;
class ScriptHost;

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptHost& host,
               std::function<void(const std::string&)> print);

  // Called once after each drawn frame with the seconds since the process started; returns
  // the exit code once the script has ended.
  std::optional<int> poll(double now);
  // Seconds from `now` until poll() can do more than look again: a wait's end; 0 for a step
  // still to begin. What a waiting step looks for changes only in a frame, and every frame
  // polls.
  double nextPoll(double now) const;

 private:
  // Empty when the step is done or still waiting (waiting_ set); otherwise why it failed.
  std::string run(const ScriptStep& step, double now);
  void report(bool ok, const ScriptStep& step, double now, const std::string& why);

  std::vector<ScriptStep> steps_;
  Runtime& runtime_;
  ScriptHost& host_;
  std::function<void(const std::string&)> print_;
  std::size_t next_ = 0;
  std::optional<double> stepStart_;
  bool waiting_ = false;
  std::optional<int> exit_;
};

}  // namespace rehearse
