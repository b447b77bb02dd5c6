/*
 * Gathers a request's text values into one map, then answers lookups from that copy, as text or as
 * whole numbers.
 */
#include "service/form_fields.h"

#include <httplib.h>

#include <charconv>

namespace rehearse::service {

// The whole text must be one decimal number: "-12" is accepted, while "12a", " 12", "+12" and
// anything beyond 64 bits give nullopt.
std::optional<std::int64_t> parseInteger(const std::string& text) {
  std::int64_t value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
  return value;
}

FormFields FormFields::from(const httplib::Request& req) {
  std::map<std::string, std::string> values;
  // try_emplace keeps the first value, so a multipart field wins over a parameter of the same
  // name. Parts with a file name are uploads and stay out.
  for (const auto& [name, part] : req.files)
    if (part.filename.empty()) values.try_emplace(name, part.content);
  for (const auto& [name, value] : req.params) values.try_emplace(name, value);
  return FormFields(std::move(values));
}

std::optional<std::string> FormFields::get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::int64_t> FormFields::integer(const std::string& name) const {
  auto text = get(name);
  if (!text) return std::nullopt;
  return parseInteger(*text);
}

std::optional<std::string> FormFields::firstMissing(
    std::initializer_list<const char*> names) const {
  for (const char* name : names)
    if (value(name).empty()) return std::string(name);
  return std::nullopt;
}

}  // namespace rehearse::service
