// Every scene file the app ships loads with the app's components: each name, path and binding
// resolves, and every reference a component needs is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim_app.h"

namespace rehearse::test {
namespace {

TEST(SceneFiles, EveryShippedSceneLoads) {
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SimHarness::defaultSceneFolder())) {
    // The engine suite loads the demo scene with its own test controller.
    if (entry.path().extension() != ".json" || entry.path().stem() == "DemoScene") continue;
    ++scenes;
    SimApp app;
    EXPECT_EQ(app.h.load(entry.path().stem().string()), "") << entry.path().filename();
  }
  EXPECT_GT(scenes, 0) << "no scene files found in " << SimHarness::defaultSceneFolder();
}

// A scene without the recogniser the practice needs used to load and leave the loading panel up
// for ever; now the load says what is missing, and where.
TEST(SceneFiles, AMainSceneWithoutAReferenceItNeedsDoesNotLoad) {
  SimApp first;
  const auto folder = first.h.dataDir() / "scenes";
  std::filesystem::copy(SimHarness::defaultSceneFolder(), folder, std::filesystem::copy_options::recursive);
  std::string text;
  {
    std::ifstream in(folder / "HomeScene.json");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string line = "\"speechRecognizer\": \"EventSystem\",";
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  text.erase(at, line.size());
  std::ofstream(folder / "HomeScene.json") << text;

  SimApp app(folder);
  EXPECT_EQ(app.launch(),
            "scene HomeScene.json, object EventSystem: InterpretingEvents.speechRecognizer: not set; the "
            "component needs this reference");
  EXPECT_TRUE(app.h.runtime().scenes().empty());
}

}  // namespace
}  // namespace rehearse::test
