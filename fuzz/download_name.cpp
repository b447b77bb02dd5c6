// The download file-name rule over any URL a page can send: the name must stay a plain name
// inside the downloads folder, whatever the URL holds (separators, encoded separators, dots,
// control bytes, long or broken UTF-8).
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/downloads.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  std::string name = rehearse::downloadFileName(url);
  check(!name.empty() && name != "." && name != "..");
  check(name.size() <= rehearse::maxDownloadNameLength);
  for (unsigned char c : name) check(c != '/' && c != '\\' && c >= 0x20 && c != 0x7f);

  const std::filesystem::path folder = rehearse::downloadsFolder("/data");
  const std::filesystem::path target = (folder / name).lexically_normal();
  check(target.parent_path() == folder);
  return 0;
}
