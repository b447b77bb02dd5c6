/*
 * Reads content files from the root folder and fills in their address placeholders before use.
 * json builds on document, so addresses are already in place when the text is parsed.
 */
#include "service/content_store.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace rehearse::service {

std::string fillPlaceholders(std::string text, const BaseUrls& urls) {
  const std::pair<std::string, std::string> names[] = {
      {"${SERVICE}", urls.service()}, {"${SITE}", urls.site()}, {"${LEGACY}", urls.legacy()},
      {"${MEDIA}", urls.media()},     {"${HOST}", urls.host},
  };
  for (const auto& [name, value] : names) {
    // The search goes on after the inserted value, so a value that contained its own placeholder
    // could not loop forever.
    for (auto at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  }
  return text;
}

std::optional<std::string> ContentStore::document(const std::string& name,
                                                  const BaseUrls& urls) const {
  std::ifstream in(root_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return fillPlaceholders(text.str(), urls);
}

std::optional<nlohmann::json> ContentStore::json(const std::string& name,
                                                 const BaseUrls& urls) const {
  auto text = document(name, urls);
  if (!text) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, which becomes nothing.
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace rehearse::service
