/*
 * Carries out script commands on the live window; the string results are empty on success and
 * otherwise say what went wrong. A tap maps the middle of the target to a widget point, checks
 * that it can be reached, sends a press and a release, and then asks the canvas's router what was
 * hit. Typing starts with such a tap and continues in the canvas's line edit. Events go through
 * sendEvent, which returns after they are handled, so their effect can be read on the next line.
 */
#include "runtime/qt/window_script_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <map>

#include "engine/object.h"
#include "engine/ui.h"
#include "platform/keyboard.h"
#include "runtime/qt/rules/automation_script.h"
#include "runtime/qt/canvas_widget.h"
#include "runtime/qt/phone_window.h"
#include "runtime/qt/qt_device.h"
#include "runtime/qt/qt_platform.h"
#include "runtime/qt/qt_web_view.h"
#include "runtime/qt/qt_web_view_host.h"
#include "runtime/qt/qt_xr.h"
#include "runtime/qt/vr_view.h"

namespace rehearse {

namespace {
// An object without a RectTransform of its own takes the rect of its nearest ancestor that has
// one; with none up to the root the rect is empty.
Rect rectOf(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    if (auto* rt = o->getComponent<RectTransform>()) return rt->rect();
  return {};
}

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at) {
  // Qt's buttons state leaves out the button that a release has just let go, while a press
  // includes it.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// The object the finger should reach, or something inside it, or a control that holds it.
bool reached(Object& target, Object* hit, Object* control) {
  if (!hit) return false;
  if (hit == &target || hit->isDescendantOf(target)) return true;
  return control && (control == &target || target.isDescendantOf(*control));
}
}  // namespace

std::string WindowScriptHost::tap(Object& target) {
  auto& window = platform_.window();
  Rect r = rectOf(target);
  QPointF at = window.geometry().toWidget(Vec2{r.x + r.width / 2, r.y + r.height / 2});
  if (!window.rect().contains(at.toPoint())) return target.path() + " is outside the screen";
  // This must come before the events. They are sent straight to the canvas, so a widget lying over
  // it would not stop them as it stops a finger.
  if (auto covered = coveredByWebView(target); !covered.empty()) return covered;
  auto& canvas = window.canvas();
  sendMouse(canvas, QEvent::MouseButtonPress, at);
  sendMouse(canvas, QEvent::MouseButtonRelease, at);
  Object* hit = canvas.router()->lastHit();
  Object* control = canvas.router()->lastControl();
  if (!hit) return "nothing to tap at the middle of " + target.path();
  // By now the press and release have been delivered, so whatever covers the target has already
  // received the tap.
  if (!reached(target, hit, control)) return "the tap landed on " + hit->path() + ", which covers " + target.path();
  return {};
}

// Only the middle of the target is tested, the point that tap uses. Any visible direct child of
// the window other than the canvas counts as a web view, unless it is a window of its own.
std::string WindowScriptHost::coveredByWebView(Object& target) {
  auto& window = platform_.window();
  Rect r = rectOf(target);
  QPoint at = window.geometry().toWidget(Vec2{r.x + r.width / 2, r.y + r.height / 2}).toPoint();
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != &window.canvas() && !child->isWindow() && child->isVisible() && child->geometry().contains(at))
      return target.path() + " is covered by a web view";
  return {};
}

namespace {
// One key event per character, as a keyboard sends them; an empty text erases the selection.
void typeInto(QLineEdit& editor, const std::string& text) {
  // Splitting by code point keeps a character outside the basic plane, such as an emoji, in one
  // event; splitting by QChar would send its two surrogates apart.
  for (char32_t c : QString::fromStdString(text).toUcs4()) {
    QString ch = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
  }
  if (text.empty()) {
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&editor, &erase);
  }
}
}  // namespace

std::string WindowScriptHost::type(Object& target, const std::string& text) {
  if (auto failed = tap(target); !failed.empty()) return failed;
  auto& canvas = platform_.window().canvas();
  InputField* input = canvas.editing();
  // A tap may succeed without starting an edit, or another field may be the one being edited;
  // typing then would change the wrong text.
  if (!input || &input->object() != &target) return "tapping " + target.path() + " opened no text input";
  // With everything selected, the first character replaces the old text, and an empty text clears
  // the field.
  canvas.editor().selectAll();
  typeInto(canvas.editor(), text);
  return {};
}

// Types at the cursor without tapping or selecting, so text already in the field stays unless it
// is selected.
std::string WindowScriptHost::write(const std::string& text) {
  auto& canvas = platform_.window().canvas();
  if (!canvas.editing()) return "no text input has the keyboard's focus";
  typeInto(canvas.editor(), text);
  return {};
}

std::string WindowScriptHost::webCommand(const std::string& view, const std::string& url) {
  QtWebView* web = platform_.webViews().view(view);
  if (!web) return "no web view " + view;
  web->navigate(url);
  return {};
}

std::string WindowScriptHost::orientation(const std::string& name) {
  DeviceOrientation o;
  if (!parseDeviceOrientation(name.c_str(), o))
    return "unknown orientation " + name +
           " (portrait, portrait-upside-down, landscape-left, landscape-right, face-up, face-down)";
  platform_.device().setDeviceOrientation(o);
  return {};
}

std::string WindowScriptHost::key(int key) {
  static const std::map<int, int> focusKeys = {
      {ScriptKey::Tab, Qt::Key_Tab},     {ScriptKey::Backtab, Qt::Key_Backtab}, {ScriptKey::Enter, Qt::Key_Return},
      {ScriptKey::Space, Qt::Key_Space}, {ScriptKey::Left, Qt::Key_Left},       {ScriptKey::Right, Qt::Key_Right},
      {ScriptKey::Up, Qt::Key_Up},       {ScriptKey::Down, Qt::Key_Down}};
  QWidget* to = &platform_.window();
  // Letters are mapped by their distance from 'A': 'C' gives Key_A + 2, which is Key_C. For the
  // keys in the map this value is replaced below. Letters and Escape go to the window even during
  // an edit.
  int qtKey = key == Keyboard::Escape ? int(Qt::Key_Escape) : int(Qt::Key_A) + (key - 'A');
  if (auto it = focusKeys.find(key); it != focusKeys.end()) {
    qtKey = it->second;
    // As a keyboard's keys do: to the line edit while an input is being typed in.
    if (platform_.window().canvas().editing()) to = &platform_.window().canvas().editor();
  }
  const Qt::KeyboardModifiers modifiers = key == ScriptKey::Backtab ? Qt::ShiftModifier : Qt::NoModifier;
  // A line edit inserts an event's text, not its key code, so a space without text would type
  // nothing.
  const QString text = key == ScriptKey::Space ? " " : key == ScriptKey::Enter ? "\r" : "";
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
  return {};
}

Object* WindowScriptHost::keyboardFocus() {
  return platform_.window().canvas().focusedObject();
}

std::string WindowScriptHost::screenshot(const std::string& file) { return platform_.window().saveScreenshot(file); }

}  // namespace rehearse

namespace rehearse {

std::string WindowScriptHost::look(double yaw, double pitch) {
  platform_.xr().setHead(float(yaw), float(pitch));
  return {};
}

// A click where a person would click: the middle of the view, or one of the overlay's controls.
std::string WindowScriptHost::viewer(ViewerControl control) {
  if (!platform_.xr().subsystemsRunning()) return "XR is not running";
  auto& canvas = platform_.window().canvas();
  QRectF area = canvas.rect();
  QPointF at = control == ViewerControl::Close ? closeControl(area).center()
               : control == ViewerControl::Gear ? gearControl(area).center()
                                                : area.center();
  sendMouse(canvas, QEvent::MouseButtonPress, at);
  sendMouse(canvas, QEvent::MouseButtonRelease, at);
  return {};
}

}  // namespace rehearse
