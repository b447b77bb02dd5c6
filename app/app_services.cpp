#include "app/app_services.h"

#include "audio/mp3_decoder.h"

namespace rehearse {

namespace {
AudioClipPtr decodeMp3Clip(const Bytes& body, const std::string& url, std::string& error) {
  auto clip = decodeMp3(body, &error);
  if (!clip) return nullptr;
  auto shared = std::make_shared<AudioClip>(std::move(*clip));
  shared->name = url;
  return shared;
}
}  // namespace

AppServices::AppServices(Platform& platform, ServiceConfig config)
    : core(platform, std::move(config), &decodeMp3Clip), prefs(core.prefs()), service(core.service()) {}

void AppServices::attach(Runtime& runtime) { core.install(runtime); }

}  // namespace rehearse
