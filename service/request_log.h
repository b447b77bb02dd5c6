#pragma once

#include <functional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

namespace rehearse::service {

// One line per request: method, target, status, duration. Pages carry the user's identity in
// their query, so the target is logged with the token's value blanked; nothing from a body is
// ever logged.
// A line is written (from the server's post-routing step) once its answer is decided and
// before any of it is sent, so a client that
// has an answer finds its line in the log, and a request made after an answer arrived comes
// after it in the log. The duration runs from startRequestClock(), which the server's
// pre-routing step calls, to that moment: it leaves out the sending of a large body.
void logRequest(const std::function<void(const std::string&)>& sink, const httplib::Request& req,
                const httplib::Response& res);
void startRequestClock();

std::string printable(std::string_view text);

// "/a.php?lang=EN&token=abc&userid=1" -> "/a.php?lang=EN&token=-&userid=1".
std::string withoutToken(std::string_view target);

}  // namespace rehearse::service
