#pragma once
// Pictures and materials by path from the folder the build generates them in
// ("EN/noInternet" is EN/noInternet.png there). Each is decoded once and shared; a missing
// one is logged once as an error and the window draws a placeholder where it belongs.
#include <filesystem>
#include <map>
#include <string>

#include "platform/resources.h"

namespace rehearse {

class QtResources : public Resources {
 public:
  explicit QtResources(std::filesystem::path folder) : folder_(std::move(folder)) {}
  TexturePtr picture(const std::string& path) override;
  TexturePtr material(const std::string& path) override { return picture(path); }

 private:
  std::filesystem::path folder_;
  std::map<std::string, TexturePtr> cache_;  // null: known to be missing
};

}  // namespace rehearse
