#include "core/files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/atomic_file.h"

namespace rehearse {

bool writeFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  auto written = writeFileAtomically(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written && error) *error = written.error().message;
  return written.ok();
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace rehearse
