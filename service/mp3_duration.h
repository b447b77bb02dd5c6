#pragma once

#include <filesystem>

namespace rehearse::service {

// Playing time of an MPEG audio file in seconds, summed over its frame headers (so it is
// right for constant and variable bit rates). 0 when the file holds no MPEG audio frames.
double mp3DurationSeconds(const std::filesystem::path& file);

}  // namespace rehearse::service
