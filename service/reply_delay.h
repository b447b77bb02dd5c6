#pragma once
// A slow network for the fault tests: replies to chosen paths wait before they are made. Only
// a command-line option sets one; a service started without it answers at once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rehearse::service {

struct ReplyDelay {
  std::string pathPrefix;  // "/service/api/get_saved_record.php", or "/media/" for a folder
  double seconds = 0;
};

// "PREFIX=SECONDS", the prefix starting with "/" and the seconds from 0 to 600; nothing for any
// other text.
std::optional<ReplyDelay> parseReplyDelay(std::string_view text);

// The delay of the first rule whose prefix starts the path, or 0.
double replyDelayFor(const std::vector<ReplyDelay>& delays, std::string_view path);

}  // namespace rehearse::service
