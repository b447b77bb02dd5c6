// The gaze cursor the VR rooms share, as the viewer sees it: about a degree across wherever it
// sits, in front of what it rests on, and filling while the gaze rests on a button.
#include <gmock/gmock.h>

#include <cmath>

#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

const std::string cursor = vr::camera + "/cursor";
const std::string edge = cursor + "/reticle/edge";
const std::string fill = cursor + "/reticle/fill";

class GazeCursor : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
    enterInterpreting("1", 30);
    untilReady();
  }
  Vec3 eye() { return localToWorld(h.object(vr::camera)).t; }
  float distanceTo(const std::string& path) { return length(localToWorld(h.object(path)).t - eye()); }
  // The angle the reticle's outer edge spans, in degrees.
  float across() {
    Affine at = localToWorld(h.object(edge));
    float diameter = length(at.direction({1, 0, 0}));
    return 2 * std::atan(diameter / 2 / distanceTo(edge)) * 180 / 3.14159265f;
  }
  float fillScale() { return h.component<Transform>(fill).localScale.x; }
};

TEST_F(GazeCursor, ItSpansADegreeWhereverItSitsAndFillsWhileTheGazeRests) {
  h.xr().look(0, -60);  // the ceiling: nothing there
  h.frame();
  EXPECT_FLOAT_EQ(h.component<Transform>(cursor).localPosition.z, 5);
  EXPECT_NEAR(across(), 1.0f, 0.15f);
  EXPECT_FALSE(h.isOpen(fill));

  lookAt(vr::start + "/button");
  float atButton = h.component<Transform>(cursor).localPosition.z;
  ASSERT_LT(atButton, 3) << "the gaze rests on the start button";
  EXPECT_NEAR(across(), 1.01f, 0.15f) << "as large in view as far away";
  EXPECT_LT(distanceTo(edge), distanceTo(cursor)) << "drawn in front of the button, not inside it";
  EXPECT_TRUE(h.isOpen(fill));
  float firstFill = fillScale();
  EXPECT_GT(firstFill, 0);
  h.advance(0.5);
  EXPECT_GT(fillScale(), firstFill);
  h.advance(2);
  EXPECT_NEAR(fillScale(), 0.6f, 0.02f) << "full: the inner ring's width";
  EXPECT_NEAR(across(), 2.0f, 0.3f);

  h.xr().look(0, -60);
  h.frame();
  EXPECT_FALSE(h.isOpen(fill));
  EXPECT_NEAR(across(), 1.0f, 0.15f);
}

}  // namespace
}  // namespace rehearse::test
