// An outbox entry's stored form, whatever a damaged or edited file holds: reading it never
// crashes, an entry that is listed goes only to one of the configured bases, and sending it
// keeps its parts in their order with the token in its own part.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/outbox.h"
#include "core/service_config.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Never destroyed, so the clean-up at exit can still name it.
const std::filesystem::path& folder() {
  static const auto* made = [] {
    auto* path = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("rehearse-fuzz-outbox-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*path / "00000001");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder(), ignored);
    });
    return path;
  }();
  return *made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(folder() / "00000001" / "form.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  rehearse::ServiceConfig config;
  config.ServiceBaseUrl = "https://service.test/service/";
  config.SiteBaseUrl = "https://service.test/site/";
  config.LegacyBaseUrl = "https://legacy.test/";
  for (const rehearse::OutboxEntry& entry : rehearse::outboxEntries(folder())) {
    std::string url = rehearse::uploadUrl(config, entry.form);
    check(url.starts_with(config.ServiceBaseUrl) || url.starts_with(config.SiteBaseUrl) ||
          url.starts_with(config.LegacyBaseUrl));
    auto fields = rehearse::fieldsToSend(entry, "current-token");
    check(fields.size() == entry.form.fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      check(fields[i].name == entry.form.fields[i].name);
      if (fields[i].name == "token") check(fields[i].value == "current-token");
    }
  }
  return 0;
}
