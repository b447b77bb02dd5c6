#pragma once
// Replacing a small file so that a crash or a full disk leaves either the old file or the new
// one, never half of either: the text goes to a temporary file beside it, reaches the disk,
// and is renamed over the old one; the folder entry is synced last.
#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace rehearse {

// A failure says what failed, naming the file. The file gets the owner-only mode whatever a
// temporary file left by an earlier crash carried.
Result<> writeFileAtomically(const std::filesystem::path& file, std::string_view text);

}  // namespace rehearse
