#pragma once
// Whole-file reads and writes of the app's own files in its data folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rehearse {

// Replaces the file whole or not at all (writeFileAtomically of core/atomic_file.h), so a failed
// write never leaves half a file where the last good one was. False, with the reason in
// `error`, when the file could not be written.
bool writeFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string* error);

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file);

}  // namespace rehearse
