#pragma once

#include "service/content_store.h"
#include "service/html.h"

#include <optional>
#include <string>
#include <vector>

namespace rehearse::service {

// A presentation the VR practice can show: its pictures are media path + index + "." +
// extension, index from 0.
struct SlideSet {
  std::string id;
  std::string title;  // in the requested language
  std::string path;
  int numberOfPages = 0;
  std::string extension;
};

// From "slidesets.json" of the content folder; empty when it is missing.
std::vector<SlideSet> loadSlideSets(const ContentStore& content, const BaseUrls& urls, Lang lang);
std::optional<SlideSet> findSlideSet(const std::vector<SlideSet>& sets, const std::string& id);

}  // namespace rehearse::service
