#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace httplib {
struct Response;
}

namespace rehearse::service {

inline constexpr const char* kOk = "ok";

void replyJson(httplib::Response& res, int status, const nlohmann::json& body);
// {"status_message": message}; the app shows or logs the message as it stands.
void replyStatus(httplib::Response& res, int status, const std::string& message);

}  // namespace rehearse::service
