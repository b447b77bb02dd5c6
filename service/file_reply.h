#pragma once

#include <filesystem>
#include <string>

namespace httplib {
struct Response;
}

namespace rehearse::service {

std::string mediaType(const std::filesystem::path& file);
// Streams the file (byte ranges work, which video players rely on for seeking); 404 when
// it cannot be opened.
void replyFile(httplib::Response& res, const std::filesystem::path& file);

}  // namespace rehearse::service
