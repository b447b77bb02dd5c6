#pragma once

#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace rehearse::service {

// One line per request: method, path, status, duration. The path is logged without its
// query, which is where pages carry the token; nothing from a body is ever logged.
void installRequestLog(httplib::Server& server, std::function<void(const std::string&)> sink);

std::string printable(std::string_view text);

}  // namespace rehearse::service
