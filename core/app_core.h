#pragma once
// The shared services of the app core, made once per run and handed to the controllers
// through the runtime's context (runtime.context<PrefsStore>(), runtime.context<ServiceClient>(),
// runtime.context<Outbox>(), runtime.context<StoppableWaits>()).
// The app makes one over the real platform; a test makes one over the simulated platform:
//
//   SimHarness h;
//   AppCore core(h.platform(), ServiceConfig{});
//   core.install(h.runtime());
#include "core/outbox_sending.h"
#include "core/prefs_store.h"
#include "core/service_client.h"
#include "core/service_config.h"
#include "core/stoppable_waits.h"
#include "platform/platform.h"

namespace rehearse {

class Runtime;

class AppCore {
 public:
  // The store and the local files live in the device's persistent data folder.
  AppCore(Platform& platform, ServiceConfig config, AudioDecoder audioDecoder = {});

  void install(Runtime& runtime);

  PrefsStore& prefs() { return prefs_; }
  ServiceClient& service() { return service_; }
  Outbox& outbox() { return outbox_; }

 private:
  PrefsStore prefs_;
  ServiceClient service_;
  Outbox outbox_;
  StoppableWaits waits_;
};

}  // namespace rehearse
