#pragma once
// XR off: the panel scenes start with it, and every way out of a VR scene ends with it.
namespace rehearse {

class XrRuntime;

// Stops the XR subsystems and deinitialises the loader, each between its two log lines
// ("Stopping XR...", "XR stopped.", "Deinitializing XR...", "XR deinitialized.").
void switchXrOff(XrRuntime& xr);

}  // namespace rehearse
