#include "service/reply_delay.h"

#include <charconv>

namespace rehearse::service {
namespace {

// Past the longest wait a fault test has a use for; a typo of a few zeros is refused.
constexpr double kLongestDelay = 600;

}  // namespace

std::optional<ReplyDelay> parseReplyDelay(std::string_view text) {
  auto equals = text.rfind('=');
  if (equals == std::string_view::npos || !text.starts_with('/')) return std::nullopt;
  std::string_view number = text.substr(equals + 1);
  double seconds = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  if (ec != std::errc{} || end != number.data() + number.size() || number.empty()) return std::nullopt;
  if (!(seconds >= 0 && seconds <= kLongestDelay)) return std::nullopt;
  return ReplyDelay{std::string(text.substr(0, equals)), seconds};
}

double replyDelayFor(const std::vector<ReplyDelay>& delays, std::string_view path) {
  for (const ReplyDelay& d : delays)
    if (path.starts_with(d.pathPrefix)) return d.seconds;
  return 0;
}

}  // namespace rehearse::service
