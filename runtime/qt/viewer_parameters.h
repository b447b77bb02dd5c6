#pragma once
// The viewers the desktop's phone-VR runtime knows, and the one the user picked, kept as
// "viewer.json" in the app's data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rehearse {

struct ViewerProfile {
  std::string name;
  float fieldOfView = 90;         // vertical, per eye, degrees
  float eyeSeparation = 0.064f;   // scene units
  friend bool operator==(const ViewerProfile&, const ViewerProfile&) = default;
};

const std::vector<ViewerProfile>& viewerProfiles();

std::filesystem::path viewerParametersFile(const std::filesystem::path& dataFolder);
// None when the file is missing or does not read as a profile.
std::optional<ViewerProfile> readViewerParameters(const std::filesystem::path& file);
// Written whole or not at all; false when it could not be.
bool writeViewerParameters(const std::filesystem::path& file, const ViewerProfile& profile);

}  // namespace rehearse
