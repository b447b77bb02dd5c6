/*
 * Builds one log line per request and hands it to the caller's sink. startRequestClock leaves the
 * start time in a thread-local that logRequest subtracts from, so both have to run on the same
 * thread, the clock first.
 */
#include "service/request_log.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

namespace rehearse::service {
namespace {

// cpp-httplib runs the pre- and post-routing steps of one request on the same worker thread.
thread_local std::chrono::steady_clock::time_point requestStart;

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  // A line break in a request would otherwise split its log line. The unsigned type keeps UTF-8
  // bytes from 0x80 up from comparing as negative and turning into '?'.
  for (unsigned char c : text) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  return out;
}

std::string withoutToken(std::string_view target) {
  auto query = target.find('?');
  if (query == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, query + 1));
  std::string_view rest = target.substr(query + 1);
  while (true) {
    auto end = rest.find('&');
    std::string_view pair = rest.substr(0, end);
    // Only a pair that begins with the name is blanked: "mytoken=abc" stays as it is.
    out += pair.starts_with("token=") ? std::string_view("token=-") : pair;
    if (end == std::string_view::npos) break;
    out += '&';
    rest.remove_prefix(end + 1);
  }
  return out;
}

void startRequestClock() { requestStart = std::chrono::steady_clock::now(); }

void logRequest(const std::function<void(const std::string&)>& sink, const httplib::Request& req,
                const httplib::Response& res) {
  if (!sink) return;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - requestStart)
                    .count();
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1fms", static_cast<double>(micros) / 1000.0);
  sink(printable(req.method) + " " + printable(withoutToken(req.target)) + " " + std::to_string(res.status) +
       " " + ms);
}

}  // namespace rehearse::service
