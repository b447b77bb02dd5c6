/*
 * Reads the slide set catalogue into SlideSet values titled in the requested language, skips
 * entries without an id, and finds one by id in a list already loaded.
 */
#include "service/slide_sets.h"

namespace rehearse::service {

std::vector<SlideSet> loadSlideSets(const ContentStore& content, const BaseUrls& urls, Lang lang) {
  std::vector<SlideSet> sets;
  auto doc = content.json("slidesets.json", urls);
  if (!doc || !doc->contains("sets") || !(*doc)["sets"].is_array()) return sets;
  for (const auto& s : (*doc)["sets"]) {
    SlideSet set;
    set.id = s.value("id", "");
    const auto& titles = s.contains("title") ? s["title"] : nlohmann::json::object();
    // The title falls back from the language's own code to "EN" and then to the id, so a set
    // without titles is still listed.
    set.title = titles.value(std::string(langCode(lang)), titles.value("EN", set.id));
    set.path = s.value("path", "");
    set.numberOfPages = s.value("numberOfPages", 0);
    set.extension = s.value("extension", "jpg");
    if (!set.id.empty()) sets.push_back(std::move(set));
  }
  return sets;
}

std::optional<SlideSet> findSlideSet(const std::vector<SlideSet>& sets, const std::string& id) {
  for (const auto& set : sets)
    if (set.id == id) return set;
  return std::nullopt;
}

}  // namespace rehearse::service
