#pragma once
// Calls by name, for senders that do not know the receiver's type: the gaze pointer's
// "OnPointerEnter" to whatever it looks at, a VR mode controller's "endVR" to the scene
// controller beside it. A receiver takes a message by declaring an operation of that name,
// without an argument, in its component table.
#include <string_view>

namespace rehearse {

class Object;

// Every component of the object that has a handler of that name hears it, in component
// order. Returns how many did.
int sendMessage(Object& object, std::string_view message);

// The operation of the component of that type on the object; false when the object has no
// such component or the component no such operation.
bool callOperation(Object& object, std::string_view componentType, std::string_view operation);

}  // namespace rehearse
