#include "entry/splash_events.h"

#include "engine/runtime.h"
#include "core/xr_shutdown.h"
#include "platform/device.h"

namespace rehearse {

void SplashEvents::onStart() {
  Device& device = *runtime().platform().device;
  device.setKeepAwake(true);
  device.setScreenOrientation(ScreenOrientation::Portrait);
  switchXrOff(*runtime().platform().xr);
  start(openHomeScene());
}

// Android gets a little longer to settle its XR teardown before the next scene starts.
Step<> SplashEvents::openHomeScene() {
  bool android = runtime().platform().device->platformKind() == PlatformKind::Android;
  co_await wait(android ? 0.2 : 0.1);
  runtime().loadScene("HomeScene");
}

void SplashEvents::describe(ComponentTable<SplashEvents>&) {}

}  // namespace rehearse
