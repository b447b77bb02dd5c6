#pragma once
// Keys from the window, each down for the one frame after it was pressed.
#include <set>

#include "platform/keyboard.h"

namespace rehearse {

class QtKeyboard : public Keyboard {
 public:
  // From the window's key events, as the engine names keys.
  void press(int key) { pending_.insert(key); }
  // The frame driver calls this before each frame.
  void nextFrame() {
    down_ = std::move(pending_);
    pending_.clear();
  }
  bool keyDown(int key) const override { return down_.count(key) > 0; }

 private:
  std::set<int> pending_, down_;
};

}  // namespace rehearse
