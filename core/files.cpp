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

// Read at the size the file has when opened, so that an hour's recording is held once, not
// grown by doubling; a file that grows meanwhile is still read to its end.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  std::vector<std::uint8_t> bytes(size > 0 ? std::size_t(size) : 0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (in) bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace rehearse
