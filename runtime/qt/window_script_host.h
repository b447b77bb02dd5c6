#pragma once
// The automation script's hands on the live window: taps and typing go through the same
// widget events a mouse and a keyboard make, so a script exercises what a person would.
#include "runtime/qt/rules/script_host.h"

namespace rehearse {

class QtPlatform;

class WindowScriptHost : public ScriptHost {
 public:
  explicit WindowScriptHost(QtPlatform& platform) : platform_(platform) {}
  std::string tap(Object& target) override;
  std::string type(Object& target, const std::string& text) override;
  std::string write(const std::string& text) override;
  std::string webCommand(const std::string& view, const std::string& url) override;
  std::string coveredByWebView(Object& target) override;
  std::string orientation(const std::string& name) override;
  std::string key(int key) override;
  Object* keyboardFocus() override;
  std::string screenshot(const std::string& file) override;
  std::string look(double yaw, double pitch) override;
  std::string viewer(ViewerControl control) override;

 private:
  QtPlatform& platform_;
};

}  // namespace rehearse
