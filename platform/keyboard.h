#pragma once
// Hardware keys, for desktop shortcuts. A key reads as pressed for the one frame after it
// went down.
#include <set>
#include <utility>

namespace rehearse {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Letters as upper-case ASCII ('R'), or one of the named keys below.
  virtual bool keyDown(int key) const = 0;
  static constexpr int Escape = 27;
};

// Keys as both runtimes deliver them: pressed between frames, down for the next frame only.
class LatchedKeyboard : public Keyboard {
 public:
  void press(int key) { pending_.insert(key); }
  // The frame driver calls this before each frame.
  void nextFrame() { down_ = std::exchange(pending_, {}); }
  bool keyDown(int key) const override { return down_.count(key) > 0; }
  // No key waits for its frame, and none is down in this one.
  bool idle() const { return pending_.empty() && down_.empty(); }

 private:
  std::set<int> pending_, down_;
};

}  // namespace rehearse
