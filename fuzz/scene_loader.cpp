// The scene loader with its includes, over scene files of any content. The scene folder is a
// copy of the app's own, so a seed is a real scene whose includes resolve; the input's
// documents are the scene "Fuzz.json" and the files "Fuzz/a.json", "Fuzz/b.json" and
// "Fuzz/c.json" it may include. A scene that loads runs a second of frames with the app's
// components and a walk over its controls that its last document scripts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "fuzz_app.h"

namespace {

namespace fs = std::filesystem;

const fs::path& sceneFolder() {
  static const fs::path folder = [] {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("rehearse-fuzz-scenes-" + std::to_string(rd()));
    fs::copy(fs::path(REHEARSE_SOURCE_DIR) / "assets" / "scenes", dir, fs::copy_options::recursive);
    fs::create_directories(dir / "Fuzz");
    return dir;
  }();
  return folder;
}

void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rehearse;
  auto docs = fuzz::documents(data, size, 5);
  const fs::path& folder = sceneFolder();
  put(folder / "Fuzz.json", docs[0]);
  const char* includes[] = {"a.json", "b.json", "c.json"};
  for (int i = 0; i < 3; ++i) {
    if (docs[i + 1].empty()) fs::remove(folder / "Fuzz" / includes[i]);
    else put(folder / "Fuzz" / includes[i], docs[i + 1]);
  }
  fuzz::FuzzApp run(folder);
  if (!run.app.launch("Fuzz").empty()) return 0;
  run.settle(1);
  run.walk(docs[4], "", 6);
  return 0;
}
