/*
 * Plays a list of script steps against the running app, finishing at most one per poll(). poll()
 * hands the current step to run(), which acts through the host or looks at the engine's objects
 * and returns an empty text or a reason. waiting_ tells poll() to ignore that result and try the
 * same step again next time. A finished step is reported, and the next one begins on the following
 * poll. Once exit_ is set, later polls return it and run nothing.
 */
#include "runtime/qt/rules/script_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/runtime.h"
#include "engine/nodes3d.h"
#include "engine/ui.h"
#include "platform/platform.h"
#include "vr/camera_pointer.h"
#include "runtime/qt/rules/script_host.h"
#include "runtime/qt/rules/ui_frame.h"

namespace rehearse {

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptHost& host,
                           std::function<void(const std::string&)> print)
    : steps_(std::move(steps)), runtime_(runtime), host_(host), print_(std::move(print)) {}

std::optional<int> ScriptRunner::poll(double now) {
  if (exit_) return exit_;
  // Running out of steps without a quit is a success.
  if (next_ >= steps_.size()) return exit_ = 0;
  const ScriptStep& step = steps_[next_];
  // A step's clock starts at its first poll, so a wait counts from when the script reaches it.
  if (!stepStart_) stepStart_ = now;
  waiting_ = false;
  std::string why = run(step, now);
  // Looked at before the reason, because a waiting step already returns the text that would
  // explain its timeout.
  if (waiting_) return std::nullopt;
  report(why.empty(), step, now, why);
  stepStart_.reset();
  if (!why.empty()) return exit_ = 1;
  if (step.kind == ScriptStep::Kind::Quit) return exit_ = 0;
  ++next_;
  return std::nullopt;
}

namespace {
// What a password field holds stays off the output, as it stays off the screen: a script's
// lines end up in test logs.
constexpr const char* passwordMask = "********";

bool isPasswordField(Runtime& runtime, const std::string& path) {
  Object* object = path.empty() ? nullptr : runtime.findObject(path);
  auto* input = object ? object->getComponent<InputField>() : nullptr;
  return input && input->password;
}

std::string masked(const std::string& text) { return text.empty() ? text : passwordMask; }
}  // namespace

// A wait of 5 s begun at 10 has 3 s left at 12, and 0 once it is over. Waits for a file or a text
// are not counted here and give 0, like steps that do not wait.
double ScriptRunner::nextPoll(double now) const {
  if (exit_ || next_ >= steps_.size() || !stepStart_) return 0;
  using Kind = ScriptStep::Kind;
  const ScriptStep& step = steps_[next_];
  if (step.kind != Kind::Wait && step.kind != Kind::WaitOpen && step.kind != Kind::WaitClosed) return 0;
  return std::max(0.0, *stepStart_ + step.seconds - now);
}

void ScriptRunner::report(bool ok, const ScriptStep& step, double now, const std::string& why) {
  char time[32];
  std::snprintf(time, sizeof time, "%8.3f s", now);
  std::string source = step.source;
  std::string reason = why;
  bool carriesText = step.kind == ScriptStep::Kind::Type || step.kind == ScriptStep::Kind::ExpectText;
  // What `write` types goes wherever the focus is, which may be a password field.
  const bool secret = step.kind == ScriptStep::Kind::Write || (carriesText && isPasswordField(runtime_, step.target));
  if (secret && source.ends_with(step.text)) {
    // Only the tail is replaced: "write abc" keeps its first 9 - 3 = 6 characters and gets the
    // mask, whose fixed length does not tell how long the text was.
    source = source.substr(0, source.size() - step.text.size()) + masked(step.text);
    // Its reason would quote what the field holds.
    if (step.kind == ScriptStep::Kind::ExpectText && !reason.empty()) reason = "the password field holds another text";
  }
  print_(std::string(ok ? "ok   " : "FAIL ") + time + "  " + source + (ok ? "" : ": " + reason));
}

namespace {
// found tells an empty text from an object that has none. An input's own text goes before a Text
// or TextMesh on the same object.
std::string textOf(Object& object, bool& found) {
  found = true;
  if (auto* input = object.getComponent<InputField>()) return input->text;
  if (auto* text = object.getComponent<Text>()) return text->text;
  if (auto* label = object.getComponent<TextMesh>()) return label->text;
  found = false;
  return {};
}
// The picture an image or a 3D surface shows now, by resource name; empty for none.
std::string pictureOf(Object& object, Runtime& runtime, bool& found) {
  found = true;
  TexturePtr texture;
  if (auto* image = object.getComponent<Image>()) texture = image->texture();
  else if (auto* mesh = object.getComponent<MeshRenderer>()) texture = mesh->material.texture(runtime.platform().resources);
  else found = false;
  // An image without a texture gives an empty name with found still true, so a script can expect
  // no picture.
  return texture ? texture->source : "";
}

// Wholly inside its canvas, and the topmost thing a finger would reach at its middle is the
// object or something inside it.
std::string visibilityCheck(Runtime& runtime, Object& target) {
  auto* rect = target.getComponent<RectTransform>();
  if (!rect) return target.path() + " has no rectangle";
  Canvas* canvas = nullptr;
  for (Object* o = &target; o && !canvas; o = o->parent()) canvas = o->getComponent<Canvas>();
  if (!canvas) return target.path() + " is on no canvas";
  Rect r = rect->rect(), screen = canvas->rect();
  // Half a unit of overhang passes: on a canvas 400 wide a right edge at 400.4 is accepted, one at
  // 400.6 is not.
  constexpr float slack = 0.5f;
  if (r.x < screen.x - slack || r.y < screen.y - slack || r.x + r.width > screen.width + slack ||
      r.y + r.height > screen.height + slack)
    return target.path() + " is not wholly on the screen";
  Object* top = UiFrame::collect(runtime, nullptr).hit({r.x + r.width / 2, r.y + r.height / 2});
  if (!top) return "nothing is drawn at the middle of " + target.path();
  if (top != &target && !top->isDescendantOf(target)) return top->path() + " lies over " + target.path();
  return {};
}

// Asks the first open pointer alone. The gazed object must be the target itself; unlike in
// visibilityCheck, something inside it does not count.
std::string gazeCheck(Runtime& runtime, Object& target) {
  auto pointers = runtime.openComponentsOf<CameraPointer>();
  if (pointers.empty()) return "no gaze pointer is open";
  Object* gazed = pointers.front()->gazedAtObject();
  if (gazed == &target) return {};
  return gazed ? "the gaze rests on " + gazed->path() : "the gaze rests on nothing";
}
}  // namespace

std::string ScriptRunner::run(const ScriptStep& step, double now) {
  using Kind = ScriptStep::Kind;
  // poll() sets stepStart_ before it calls this; the dereference relies on it.
  double elapsed = now - *stepStart_;
  auto find = [&](Object*& out) -> std::string {
    out = runtime_.findObject(step.target);
    return out ? "" : "no object " + step.target;
  };
  Object* object = nullptr;
  switch (step.kind) {
    case Kind::Tap:
    case Kind::Type:
      if (auto e = find(object); !e.empty()) return e;
      if (!object->activeInHierarchy()) return step.target + " is not open";
      return step.kind == Kind::Tap ? host_.tap(*object) : host_.type(*object, step.text);
    case Kind::Write:
      return host_.write(step.text);
    case Kind::Wait:
      // The reason stays empty, so a plain wait cannot fail. A 2 s wait first polled at 10 ends
      // with the first poll at 12 or later.
      waiting_ = elapsed < step.seconds;
      return {};
    case Kind::WaitOpen:
      object = runtime_.findObject(step.target);
      if (object && object->activeInHierarchy()) return {};
      // A missing object is waited for like a closed one, since a scene may still create it. The
      // reason below counts only once the time is up.
      waiting_ = elapsed < step.seconds;
      return object ? step.target + " is still not open" : "no object " + step.target;
    case Kind::WaitClosed:
      // Here a missing object fails at once, so a mistyped path does not pass as closed.
      if (auto e = find(object); !e.empty()) return e;
      if (!object->activeInHierarchy()) return {};
      waiting_ = elapsed < step.seconds;
      return step.target + " is still open";
    case Kind::WaitFile: {
      std::error_code error;
      // This overload reports errors through its argument instead of throwing; a path that cannot
      // be examined counts as not there yet.
      if (std::filesystem::exists(step.target, error)) return {};
      waiting_ = elapsed < step.seconds;
      return "no file " + step.target;
    }
    case Kind::ExpectOpen:
      if (auto e = find(object); !e.empty()) return e;
      return object->activeInHierarchy() ? "" : step.target + " is not open";
    case Kind::ExpectText:
    case Kind::WaitText: {
      if (auto e = find(object); !e.empty()) return e;
      bool found = false;
      std::string text = textOf(*object, found);
      if (!found) return step.target + " has no text";
      if (text == step.text) return {};
      // Only a differing text is waited on; a missing object or one without text has already
      // failed above, even for a wait.
      waiting_ = step.kind == Kind::WaitText && elapsed < step.seconds;
      return "the text is \"" + text + "\"";
    }
    case Kind::ExpectVisible: {
      if (auto e = find(object); !e.empty()) return e;
      if (!object->activeInHierarchy()) return step.target + " is not open";
      if (auto e = visibilityCheck(runtime_, *object); !e.empty()) return e;
      // Asked last and of the host, because a native view is not among the nodes visibilityCheck
      // looks at.
      return host_.coveredByWebView(*object);
    }
    case Kind::WebCommand: return host_.webCommand(step.target, step.text);
    case Kind::Orientation: return host_.orientation(step.target);
    case Kind::Key: return host_.key(step.key);
    case Kind::Screenshot: return host_.screenshot(step.target);
    case Kind::Look: return host_.look(step.yaw, step.pitch);
    case Kind::Trigger: return host_.viewer(ScriptHost::ViewerControl::Trigger);
    case Kind::XrClose: return host_.viewer(ScriptHost::ViewerControl::Close);
    case Kind::XrGear: return host_.viewer(ScriptHost::ViewerControl::Gear);
    case Kind::ExpectGaze:
      if (auto e = find(object); !e.empty()) return e;
      return gazeCheck(runtime_, *object);
    case Kind::ExpectPicture: {
      if (auto e = find(object); !e.empty()) return e;
      bool found = false;
      std::string picture = pictureOf(*object, runtime_, found);
      if (!found) return step.target + " shows no picture";
      return picture == step.text ? "" : "the picture is \"" + picture + "\"";
    }
    case Kind::ExpectFocus: {
      if (auto e = find(object); !e.empty()) return e;
      Object* focused = host_.keyboardFocus();
      return focused == object ? "" : "the keyboard's focus is on " + (focused ? focused->path() : std::string("nothing"));
    }
    case Kind::TabTo: {
      if (auto e = find(object); !e.empty()) return e;
      // Tab as often as it takes, and no more than once round a panel of many controls.
      std::string passed;
      // The whole search runs within one poll. The focus is looked at before each key, so a target
      // that already has it costs no key press.
      for (int presses = 0; presses < 60; ++presses) {
        Object* focused = host_.keyboardFocus();
        if (focused == object) return {};
        // The semicolon closes each path, so "a/b" is not taken as passed when only "a/bc" was.
        // Finding no focus is not recorded and does not end the round.
        if (focused && passed.find(focused->path() + ";") != std::string::npos) break;  // round once
        if (focused) passed += focused->path() + ";";
        if (auto failed = host_.key(ScriptKey::Tab); !failed.empty()) return failed;
      }
      return "Tab never reached " + step.target + " (it went through " + (passed.empty() ? "nothing" : passed) + ")";
    }
    case Kind::Quit: return {};
  }
  // Reached only by a kind without a case above; the script then fails instead of passing over the
  // step.
  return "unknown step";
}

}  // namespace rehearse
