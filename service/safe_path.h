#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rehearse::service {

// Maps the part of a request target after a folder's prefix to a regular file inside that
// folder. `rawTarget` is the target as sent (still percent-encoded) so that encoded
// separators can be refused before decoding turns them into real ones. Refused: "..", ".",
// empty segments, backslashes, NUL, encoded "/", "\" or "%" (a second decoding elsewhere
// must not find new separators), and anything that resolves outside, symbolic links included.
std::optional<std::filesystem::path> resolveUnder(const std::filesystem::path& folder,
                                                  std::string_view rawTarget,
                                                  std::string_view decodedRest);

}  // namespace rehearse::service
