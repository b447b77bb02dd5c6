/*
 * Wires the app's MP3 decoder into the shared core and binds prefs and service as references into
 * it, so core must be constructed first.
 */
#include "app/app_services.h"

#include "audio/mp3_decoder.h"

namespace rehearse {

namespace {
AudioClipPtr decodeBody(const Bytes& body, const std::string& url, std::string& error) {
  return decodeMp3Clip(body, url, &error);
}
}  // namespace

AppServices::AppServices(Platform& platform, ServiceConfig config)
    : core(platform, std::move(config), &decodeBody), prefs(core.prefs()), service(core.service()) {}

void AppServices::attach(Runtime& runtime) { core.install(runtime); }

}  // namespace rehearse
