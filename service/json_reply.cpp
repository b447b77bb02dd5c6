/*
 * Sends JSON replies; replyStatus wraps its message in an object and goes through replyJson.
 */
#include "service/json_reply.h"

#include <httplib.h>

namespace rehearse::service {

void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // dump throws if a string in body is not valid UTF-8.
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

void replyStatus(httplib::Response& res, int status, const std::string& message) {
  replyJson(res, status, {{"status_message", message}});
}

}  // namespace rehearse::service
