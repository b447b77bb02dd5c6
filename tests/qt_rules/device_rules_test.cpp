// The simulated phone's orientation and the desktop's device id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/qt/device_id.h"
#include "runtime/qt/phone_orientation.h"

namespace rehearse {
namespace {

TEST(PhoneOrientation, AFixedRequestIgnoresTheTurnsOfThePhone) {
  PhoneOrientation o;
  o.turnLeft();
  EXPECT_EQ(o.device(), DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(o.screen(), ScreenOrientation::Portrait);
  o.request(ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(o.landscape());
}

TEST(PhoneOrientation, AutoRotationFollowsTheUprightOrientations) {
  PhoneOrientation o;
  o.request(ScreenOrientation::AutoRotation);
  o.turnRight();
  EXPECT_EQ(o.screen(), ScreenOrientation::LandscapeRight);
  // Lying flat says nothing about which edge is up: the screen stays as it was.
  o.setDevice(DeviceOrientation::FaceUp);
  EXPECT_EQ(o.screen(), ScreenOrientation::LandscapeRight);
  // Turning from flat continues from the last upright orientation.
  o.turnRight();
  EXPECT_EQ(o.screen(), ScreenOrientation::PortraitUpsideDown);
  for (int i = 0; i < 2; ++i) o.turnLeft();
  EXPECT_EQ(o.screen(), ScreenOrientation::Portrait);
}

TEST(PhoneOrientation, NamesOfTheScriptAndItsShortcuts) {
  DeviceOrientation o;
  ASSERT_TRUE(parseDeviceOrientation("landscape-left", o));
  EXPECT_EQ(o, DeviceOrientation::LandscapeLeft);
  EXPECT_FALSE(parseDeviceOrientation("sideways", o));
}

class DeviceIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("rehearse-device-id-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(DeviceIdTest, StableInOneFolderAndDifferentInAnother) {
  std::string first = loadOrCreateDeviceId(folder / "a");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(loadOrCreateDeviceId(folder / "a"), first);
  EXPECT_NE(loadOrCreateDeviceId(folder / "b"), first);
}

TEST_F(DeviceIdTest, AMangledFileIsReplaced) {
  std::ofstream(folder / "a" / "device-id") << "not an id\n";
  std::string id = loadOrCreateDeviceId(folder / "a");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(loadOrCreateDeviceId(folder / "a"), id);
}

}  // namespace
}  // namespace rehearse
