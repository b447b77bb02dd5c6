#pragma once
// The panel scenes run without VR: whatever a VR scene left running is stopped first.
namespace rehearse {

class XrRuntime;

// Stops the XR subsystems and deinitialises the loader, each between its two log lines
// ("Stopping XR...", "XR stopped.", "Deinitializing XR...", "XR deinitialized.").
void switchXrOff(XrRuntime& xr);

}  // namespace rehearse
