#pragma once
// Keys from the window's key events, as the engine names keys, each down for the one frame
// after it was pressed.
#include "platform/keyboard.h"

namespace rehearse {

using QtKeyboard = LatchedKeyboard;

}  // namespace rehearse
