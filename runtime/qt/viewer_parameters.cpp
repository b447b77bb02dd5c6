/*
 * Offers the fixed list of viewers and keeps the chosen one in a JSON file. Reading checks the
 * file step by step and gives nothing at the first doubt; writing goes through a temporary file
 * that then takes the real name.
 */
#include "runtime/qt/viewer_parameters.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace rehearse {

const std::vector<ViewerProfile>& viewerProfiles() {
  static const std::vector<ViewerProfile> profiles = {
      {"Standard viewer", 90, 0.064f},
      {"Wide viewer", 100, 0.064f},
      {"Small viewer", 80, 0.060f},
  };
  return profiles;
}

std::filesystem::path viewerParametersFile(const std::filesystem::path& dataFolder) {
  return dataFolder / "viewer.json";
}

std::optional<ViewerProfile> readViewerParameters(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which fails the object test
  // below.
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto name = json.find("name"), fov = json.find("fieldOfView"), separation = json.find("eyeSeparation");
  // Types are checked first because get would throw on a wrong one.
  if (name == json.end() || !name->is_string() || fov == json.end() || !fov->is_number() ||
      separation == json.end() || !separation->is_number())
    return std::nullopt;
  ViewerProfile p{name->get<std::string>(), fov->get<float>(), separation->get<float>()};
  // A hand-edited file with impossible lenses is not used.
  if (p.fieldOfView < 30 || p.fieldOfView > 150 || p.eyeSeparation < 0 || p.eyeSeparation > 0.2f) return std::nullopt;
  return p;
}

bool writeViewerParameters(const std::filesystem::path& file, const ViewerProfile& p) {
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << nlohmann::json{{"name", p.name}, {"fieldOfView", p.fieldOfView}, {"eyeSeparation", p.eyeSeparation}}.dump(2);
    // Flushing shows a write error while the old file is still untouched.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The stream is closed by now, and the error code turns a failed rename into false.
  std::filesystem::rename(temporary, file, ec);
  return !ec;
}

}  // namespace rehearse
