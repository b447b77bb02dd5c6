#pragma once
// Hardware keys, for desktop shortcuts. A key reads as pressed for the one frame after it
// went down.
namespace rehearse {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Letters as upper-case ASCII ('R'), or one of the named keys below.
  virtual bool keyDown(int key) const = 0;
  static constexpr int Escape = 27;
};

}  // namespace rehearse
