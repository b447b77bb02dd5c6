#pragma once
// What the automation script asks of the live window. Each call returns an empty text when
// it worked, or why it did not.
#include <string>

namespace rehearse {

class Object;

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // A finger tap at the middle of the object, through the window's own pointer handling.
  virtual std::string tap(Object& target) = 0;
  // A tap on the input, then the text typed into the native line edit it opens.
  virtual std::string type(Object& target, const std::string& text) = 0;
  // Text typed wherever the keyboard's focus is, without a tap.
  virtual std::string write(const std::string& text) = 0;
  virtual std::string webCommand(const std::string& view, const std::string& url) = 0;
  // Why a native view (a web page) lies over the object's middle; empty when none does.
  virtual std::string coveredByWebView(Object&) { return {}; }
  virtual std::string orientation(const std::string& name) = 0;
  // A key press and release through the window's own key handling (keys as Keyboard or ScriptKey
  // names them).
  virtual std::string key(int key) = 0;
  // The object whose control has the keyboard's focus (the ring), or null.
  virtual Object* keyboardFocus() { return nullptr; }
  virtual std::string screenshot(const std::string& file) = 0;
  // The VR viewer: the head, and a tap on the view, its close control or its gear control.
  enum class ViewerControl { Trigger, Close, Gear };
  virtual std::string look(double yaw, double pitch) = 0;
  virtual std::string viewer(ViewerControl control) = 0;
};

}  // namespace rehearse
