#include "app/app_services.h"

#include "audio/mp3_decoder.h"
#include "engine/runtime.h"

namespace rehearse {

namespace {
AudioClipPtr decodeBody(const Bytes& body, const std::string& url) {
  return decodeMp3Clip(body, url);
}
}  // namespace

AppServices::AppServices(Platform& platform, ServiceConfig cfg)
    : config(std::move(cfg)),
      core(platform, config, &decodeBody),
      prefs(core.prefs()),
      service(core.service()) {}

void AppServices::attach(Runtime& runtime) {
  core.install(runtime);
  runtime.setContext<ServiceConfig>(&config);
}

}  // namespace rehearse
