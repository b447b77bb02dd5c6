#pragma once
// The device's unique identifier on a desktop: made once at random and kept in the data
// folder, so it stays the same across runs (the service ties sessions to it) and differs
// between data folders (two test runs never share one).
#include <filesystem>
#include <string>

namespace rehearse {

// Reads "device-id" in the folder, or writes a new one (32 lower-case hex digits) when it is
// missing or unreadable. A folder that cannot be written still yields an id for this run.
std::string loadOrCreateDeviceId(const std::filesystem::path& dataFolder);

}  // namespace rehearse
