/*
 * Builds the shared services over one platform and lends them to a runtime. install passes the
 * addresses of this object's own members, so the core must stay in place while the runtime uses
 * them.
 */
#include "core/app_core.h"

#include "engine/runtime.h"
#include "platform/device.h"

namespace rehearse {

AppCore::AppCore(Platform& platform, ServiceConfig config, AudioDecoder audioDecoder)
    : prefs_(platform.device->persistentDataPath()),
      service_(*platform.http, *platform.background, std::move(config), platform.device->persistentDataPath(),
               std::move(audioDecoder)),
      outbox_(platform.device->persistentDataPath()) {}

void AppCore::install(Runtime& runtime) {
  runtime.setContext<PrefsStore>(&prefs_);
  runtime.setContext<ServiceClient>(&service_);
  runtime.setContext<Outbox>(&outbox_);
  runtime.setContext<StoppableWaits>(&waits_);
}

}  // namespace rehearse
