/*
 * Turns a requested path into a file under a folder in two stages: the text is checked first, then
 * the file system resolves links and the result is compared with the folder.
 */
#include "service/safe_path.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rehearse::service {
namespace {

// Lower-casing makes "%2F" and "%2f" the same. "%25" is refused because "%252f" decodes to "%2f".
bool hasEncodedSeparator(std::string_view raw) {
  std::string lower(raw);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower.find("%2f") != std::string::npos || lower.find("%5c") != std::string::npos ||
         lower.find("%00") != std::string::npos || lower.find("%25") != std::string::npos;
}

bool segmentsAreSafe(std::string_view rest) {
  if (rest.empty() || rest.find('\\') != std::string_view::npos ||
      rest.find('\0') != std::string_view::npos)
    return false;
  for (std::size_t start = 0;;) {
    auto end = rest.find('/', start);
    auto segment =
        rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A leading, doubled or trailing slash gives an empty segment, so "a//b" and "a/" are refused.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::filesystem::path> resolveUnder(const std::filesystem::path& folder,
                                                  std::string_view rawTarget,
                                                  std::string_view decodedRest) {
  auto query = rawTarget.find('?');
  // Only the part before '?' is checked; an encoded slash in the query is allowed.
  if (hasEncodedSeparator(rawTarget.substr(0, query)) || !segmentsAreSafe(decodedRest))
    return std::nullopt;
  std::error_code ec;
  auto root = std::filesystem::canonical(folder, ec);
  if (ec) return std::nullopt;
  // An absolute right side would replace root here, but segmentsAreSafe has refused a leading
  // slash. A missing file sets ec.
  auto file = std::filesystem::canonical(root / std::filesystem::path(decodedRest), ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // A symbolic link inside the folder must not lead out of it either.
  auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // Whole path components are compared, so "/data/rec" does not count as the parent of
  // "/data/recordings/a".
  if (rootEnd != root.end()) return std::nullopt;
  return file;
}

}  // namespace rehearse::service
