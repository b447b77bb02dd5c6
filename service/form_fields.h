#pragma once

#include "service/accounts.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace rehearse::service {

// The named text values of a request, wherever the client put them: URL-encoded body,
// multipart text parts, or the query of a GET.
class FormFields {
 public:
  explicit FormFields(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  static FormFields from(const httplib::Request& req);

  std::optional<std::string> get(const std::string& name) const;
  std::string value(const std::string& name) const { return get(name).value_or(""); }
  std::optional<std::int64_t> integer(const std::string& name) const;
  // The first of `names` that is absent or empty.
  std::optional<std::string> firstMissing(std::initializer_list<const char*> names) const;
  Credentials credentials() const { return {value("deviceid"), value("token"), value("userid")}; }

 private:
  std::map<std::string, std::string> values_;
};

std::optional<std::int64_t> parseInteger(const std::string& text);

}  // namespace rehearse::service
