#pragma once

#include "service/base_urls.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace rehearse::service {

// The generated sample content: JSON documents and media. Documents name addresses with
// placeholders (${SERVICE}, ${SITE}, ${LEGACY}, ${MEDIA}, ${HOST}) that are filled in for
// each request, so one content folder serves every host, port and scheme.
class ContentStore {
 public:
  explicit ContentStore(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path mediaDir() const { return root_ / "media"; }

  // The document's text with its placeholders filled in; nothing if it is not there.
  std::optional<std::string> document(const std::string& name, const BaseUrls& urls) const;
  // The document parsed; nothing if it is missing or not JSON.
  std::optional<nlohmann::json> json(const std::string& name, const BaseUrls& urls) const;

 private:
  std::filesystem::path root_;
};

std::string fillPlaceholders(std::string text, const BaseUrls& urls);

}  // namespace rehearse::service
