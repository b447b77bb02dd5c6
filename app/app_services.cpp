#include "app/app_services.h"

#include "audio/mp3_decoder.h"
#include "engine/runtime.h"

namespace rehearse {

AppServices::AppServices(Platform& platform, ServiceConfig cfg, const std::filesystem::path& dataFolder)
    : config(std::move(cfg)), prefs(dataFolder), service(*platform.http, config, dataFolder) {
  service.setAudioDecoder([](const Bytes& body, const std::string& url) -> AudioClipPtr {
    std::string error;
    auto clip = decodeMp3(body, &error);
    if (!clip) return nullptr;
    auto shared = std::make_shared<AudioClip>(std::move(*clip));
    shared->name = url;
    return shared;
  });
}

void AppServices::attach(Runtime& runtime) {
  runtime.setContext<PrefsStore>(&prefs);
  runtime.setContext<ServiceClient>(&service);
  runtime.setContext<ServiceConfig>(&config);
}

}  // namespace rehearse
