// The simulated phone's orientation, the rotation sensor's head angles and the desktop's
// device id.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/qt/rules/device_id.h"
#include "runtime/qt/rules/head_sensor.h"
#include "runtime/qt/rules/phone_orientation.h"

namespace rehearse {
namespace {

// Each case starts from a fresh sensor with the head at yaw 10, level, and feeds each reading
// the head the one before gave.
TEST(SensorHead, ReadingsTurnTheHeadAsThePhoneTurns) {
  struct Case {
    const char* what;
    std::vector<RotationReading> readings;
    HeadAngles head;
  };
  // Angles are in degrees. The third number of a reading falls as the phone turns right, so 0 to
  // -30 adds 30 to the yaw: 10 becomes 40. From 175 to -175 is a step of +10 over the seam, not
  // -350, so the yaw goes from 10 to 0. Face up has no usable heading: the 40 in that reading is
  // passed over, and the next one, -20, is measured against the earlier 0, giving 10 + 20 = 30.
  const Case cases[] = {
      {"the first reading keeps the yaw; upright is level", {{90, 0, 0}}, {10, 0}},
      {"turning right by 30", {{90, 0, 0}, {90, 0, -30}}, {40, 0}},
      {"tilting the top away looks down", {{90, 0, 0}, {60, 0, 0}}, {10, 30}},
      {"across the heading's seam, the short way", {{90, 0, 175}, {90, 0, -175}}, {0, 0}},
      {"in landscape, level and then 30 down", {{0, 90, 0}, {0, 60, 0}}, {10, 30}},
      {"in landscape, turning right", {{0, 90, 0}, {0, 90, -90}}, {100, 0}},
      {"face up looks straight down and keeps the yaw", {{90, 0, 0}, {0, 0, 40}}, {10, 90}},
      {"after straight down, from the last heading", {{90, 0, 0}, {0, 0, 40}, {90, 0, -20}}, {30, 0}},
  };
  for (const Case& c : cases) {
    SensorHead sensor;
    HeadAngles head{10, 0};
    // The result goes back in as the next starting head, because a reading is applied as a turn of
    // the head it is given.
    for (const RotationReading& r : c.readings) head = sensor.follow(r, head);
    EXPECT_NEAR(head.yaw, c.head.yaw, 1e-3) << c.what;
    EXPECT_NEAR(head.pitch, c.head.pitch, 1e-3) << c.what;
  }
}

TEST(SensorHead, OnlyTheDevicesOwnRotationSensorTurnsTheHead) {
  struct Case {
    const char* rotation;
    const char* accelerometer;
    bool device;
  };
  // The rotation name alone does not settle it: "generic.rotation" appears with both answers, and
  // the accelerometer beside it decides. An accelerometer without a rotation sensor is not enough
  // either.
  const Case cases[] = {
      {"", "", false},
      {"", "iio-sensor-proxy.accelerometer", false},
      {"generic.rotation", "dummy.accelerometer", false},  // the desktop
      {"dummy.rotation", "", false},
      {"generic.rotation", "iio-sensor-proxy.accelerometer", true},
      {"android.rotation", "android.accelerometer", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDeviceRotationSensor(c.rotation, c.accelerometer), c.device)
        << c.rotation << " / " << c.accelerometer;
}

TEST(SensorHead, ADragBetweenReadingsAddsToTheSensorsTurn) {
  SensorHead sensor;
  // The first reading sets the reference and leaves the yaw at 0.
  HeadAngles head = sensor.follow({90, 0, 0}, {0, 0});
  head.yaw += 20;  // the mouse
  // The sensor turned by 30 since its last reading, which is added to the dragged 20 and gives 50.
  // Setting the yaw from the reading alone would lose the drag.
  head = sensor.follow({90, 0, -30}, head);
  EXPECT_NEAR(head.yaw, 50, 1e-3);
}

TEST(PhoneOrientation, AFixedRequestIgnoresTheTurnsOfThePhone) {
  PhoneOrientation o;
  // The device and the screen are kept apart: the phone is now on its side, but the screen stays
  // in portrait until something is requested.
  o.turnLeft();
  EXPECT_EQ(o.device(), DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(o.screen(), ScreenOrientation::Portrait);
  o.request(ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(o.landscape());
}

TEST(PhoneOrientation, AutoRotationFollowsTheUprightOrientations) {
  PhoneOrientation o;
  // From here on the screen follows the device, so the turn on the next line moves both.
  o.request(ScreenOrientation::AutoRotation);
  o.turnRight();
  EXPECT_EQ(o.screen(), ScreenOrientation::LandscapeRight);
  // Lying flat says nothing about which edge is up: the screen stays as it was.
  o.setDevice(DeviceOrientation::FaceUp);
  EXPECT_EQ(o.screen(), ScreenOrientation::LandscapeRight);
  // Turning from flat continues from the last upright orientation.
  o.turnRight();
  EXPECT_EQ(o.screen(), ScreenOrientation::PortraitUpsideDown);
  // Two turns back from upside down pass through landscape right and end in portrait.
  for (int i = 0; i < 2; ++i) o.turnLeft();
  EXPECT_EQ(o.screen(), ScreenOrientation::Portrait);
}

TEST(PhoneOrientation, NamesOfTheScriptAndItsShortcuts) {
  DeviceOrientation o;
  // The variable has no value until a name is parsed, so a failure must stop the test before it is
  // read.
  ASSERT_TRUE(parseDeviceOrientation("landscape-left", o));
  EXPECT_EQ(o, DeviceOrientation::LandscapeLeft);
  EXPECT_FALSE(parseDeviceOrientation("sideways", o));
}

class DeviceIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    folder = std::filesystem::temp_directory_path() /
             ("rehearse-device-id-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder from an interrupted run may still be there with an id in
    // it.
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
  // The second call must find the id the first one stored; a newly made one would differ.
  EXPECT_EQ(loadOrCreateDeviceId(folder / "a"), first);
  EXPECT_NE(loadOrCreateDeviceId(folder / "b"), first);
}

TEST_F(DeviceIdTest, AMangledFileIsReplaced) {
  // The stream is a temporary, so the bad text is written and the file closed before the id is
  // asked for.
  std::ofstream(folder / "a" / "device-id") << "not an id\n";
  std::string id = loadOrCreateDeviceId(folder / "a");
  EXPECT_EQ(id.size(), 32u);
  // Asking again shows that the new id was saved over the bad text and not just returned.
  EXPECT_EQ(loadOrCreateDeviceId(folder / "a"), id);
}

}  // namespace
}  // namespace rehearse
