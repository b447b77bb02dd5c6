/*
 * Takes XR down in order, subsystems before the loader; the log shows which of the two calls was
 * reached.
 */
#include "core/xr_shutdown.h"

#include "engine/log.h"
#include "platform/xr.h"

namespace rehearse {

void switchXrOff(XrRuntime& xr) {
  log::info("Stopping XR...");
  xr.stopSubsystems();
  log::info("XR stopped.");
  log::info("Deinitializing XR...");
  xr.deinitializeLoader();
  log::info("XR deinitialized.");
}

}  // namespace rehearse
