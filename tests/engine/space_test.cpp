// The 3D half of the engine: rotations, nested placements, the ray cast, named messages and
// what a surface's material shows.
#include <gtest/gtest.h>

#include "engine/gaze_button.h"
#include "engine/messages.h"
#include "engine/nodes3d.h"
#include "engine/physics.h"
#include "engine/video_player.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Checks the 3D maths first and then what rests on it in a loaded scene. The rotation tests call
// plain functions; the Room tests load one scene and query its placements, colliders and message
// handlers, whose calls collect in a shared list. The last test follows a simulated video from
// player to material as time is advanced. Vectors are compared per axis within 1e-4, since
// rotations in floating point do not come out exact.
void expectNear(Vec3 actual, Vec3 expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// Angles are in degrees, with x to the right, y up and z ahead. The last case fixes the order:
// pitch 45 takes (0,0,1) to (0,-0.71,0.71), then yaw 90 swings the z part onto x, giving
// (0.71,-0.71,0). Yaw first would give (1,0,0), which a pitch about x leaves alone.
TEST(Rotation, EulerAnglesTurnForwardAsTheScenesReadThem) {
  struct Case {
    Vec3 euler, forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},    // yaw turns right
      {{0, -90, 0}, {-1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},   // pitch looks down
      {{-30, 0, 0}, {0, 0.5f, 0.8660254f}},
      {{0, 0, 70}, {0, 0, 1}},    // roll leaves the view direction
      {{45, 90, 0}, {0.7071068f, -0.7071068f, 0}},  // pitch is applied before yaw
  };
  for (const Case& c : cases) expectNear(rotate(fromEuler(c.euler), {0, 0, 1}), c.forward);
}

// Angles come back within one turn from 0 up, so -10 reads as 350 and 370 as 10. At pitch 90, yaw
// and roll turn about the same line and cannot be told apart; the whole turn is then given to yaw,
// and roll reads 0.
TEST(Rotation, AnglesReadBackInTheirOwnRange) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{60, 370, 0}, {60, 10, 0}},
      {{90, 30, 0}, {90, 30, 0}},  // looking straight down keeps its yaw
  };
  for (const Case& c : cases) expectNear(toEuler(fromEuler(c.in)), c.out);
}

// Lengths do not matter, only directions. A zero vector would mean a division by zero, so its
// angle is defined as 0; a NaN would fail the comparison.
TEST(Rotation, AngleBetweenDirections) {
  struct Case {
    Vec3 a, b;
    float degrees;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 5}, 0},   {{0, 0, 1}, {1, 0, 0}, 90}, {{0, 0, 1}, {0, 0, -2}, 180},
      {{1, 0, 1}, {0, 0, 1}, 45},  {{0, 0, 1}, {0, 0, 0}, 0},  // no direction, no angle
  };
  for (const Case& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, 1e-3);
}

class Listener : public Component {
 public:
  std::string name;
  // Set by Room for the listeners on "near" after the load, since a scene file cannot supply it.
  // It must be set before a handler runs.
  std::vector<std::string>* heard = nullptr;
  void enter() { heard->push_back(name + " enter"); }
  void click() { heard->push_back(name + " click"); }
  static void describe(ComponentTable<Listener>& t) {
    t.field("name", &Listener::name).op("OnPointerEnter", &Listener::enter).op("OnPointerClick", &Listener::click);
  }
};

// Offers an operation under a message's name but with an int argument, so the name matches and the
// signature does not.
class Silent : public Component {
 public:
  void takesAnArgument(int) {}
  static void describe(ComponentTable<Silent>& t) { t.op("OnPointerEnter", &Silent::takesAnArgument); }
};

class Room : public ::testing::Test {
 protected:
  void SetUp() override {
    h.registry().add<Listener>("Listener", &Listener::describe);
    h.registry().add<Silent>("Silent", &Silent::describe);
    ASSERT_EQ(h.load("Room"), "");
    // Walks all components because the object carries two listeners, and both must report to the
    // same list.
    for (auto& c : h.object("near").components())
      if (auto* l = dynamic_cast<Listener*>(c.get())) l->heard = &heard;
  }
  Transform& transform(const std::string& path) { return h.component<Transform>(path); }
  SimHarness h{ENGINE_TEST_SCENES};
  std::vector<std::string> heard;
};

// The arm's local (0,0,1) is doubled to (0,0,2), turned right to (2,0,0) and moved by the rig's
// (1,0,0) to (3,0,0). The finger lies two world units from there along the arm's forward.
TEST_F(Room, NestedObjectsComposeTheirPlacements) {
  // rig: at (1,0,0), turned right, doubled. arm: 1 ahead of the rig, pitched down 30.
  expectNear(transform("rig/arm").position(), {3, 0, 0}, "arm");
  expectNear(transform("rig/arm").forward(), {0.8660254f, -0.5f, 0}, "arm forward");
  // An object without a Transform in between passes its parent's placement on.
  expectNear(transform("rig/arm/hand/finger").position(), {3 + 2 * 0.8660254f, -1, 0}, "finger");
  expectNear(transform("rig/arm/hand/finger").eulerAngles(), {30, 90, 0}, "finger angles");
}

// The setters take world values and must undo the parents' turn, scale and offset. The offset from
// the arm is (-3,1,2), about 3.74 long, so the local position is about 1.87 long; turning does not
// change a length.
TEST_F(Room, WorldPlacementsSetOnANestedObjectComeBackAsSet) {
  auto& finger = transform("rig/arm/hand/finger");
  finger.setPosition({0, 1, 2});
  finger.setEulerAngles({0, 180, 0});
  expectNear(finger.position(), {0, 1, 2});
  expectNear(finger.forward(), {0, 0, -1});
  // Locally it is half as far, since the rig doubles.
  EXPECT_NEAR(length(finger.localPosition), length(Vec3{0, 1, 2} - transform("rig/arm").position()) / 2, 1e-4);
}

TEST_F(Room, RayCastFindsTheNearestOpenColliderWithinItsLength) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float length;
    // Null where the ray should hit nothing.
    const char* hit;
    float distance;
  };
  // Distances run to the surface in world units: direction (0,0,7) still gives 3.5. The turned box
  // shows its edge, so half a diagonal, 0.05 times the root of 2, comes off the 2 to its centre. A
  // start inside a box counts as a hit at 0.
  const Case cases[] = {
      {"nearest of two in a row", {0, 0, 0}, {0, 0, 1}, 5, "near", 1.9f},
      {"past the small one to the scaled one", {1, 0, 0}, {0, 0, 1}, 5, "far", 3.5f},
      {"direction need not be a unit", {1, 0, 0}, {0, 0, 7}, 5, "far", 3.5f},
      {"miss", {0, 0, 0}, {0, 1, 0}, 5, nullptr, 0},
      {"beyond the length", {3, 0, 0}, {0, 0, 1}, 5, nullptr, 0},
      {"within a longer one", {3, 0, 0}, {0, 0, 1}, 6, "beyond", 5.1f},
      {"inactive objects are not there", {0, 2, 0}, {0, 0, 1}, 5, nullptr, 0},
      {"a turned box", {-3, 0, -2}, {0, 0, 1}, 5, "turned", 2 - 0.05f * 1.4142136f},
      {"from inside", {0, 0, 2}, {0, 0, 1}, 5, "near", 0},
  };
  for (const Case& c : cases) {
    auto hit = raycast(h.runtime(), c.origin, c.direction, c.length);
    if (!c.hit) {
      // The message after << is built only if the expectation fails, so hit is read there only
      // when it holds something.
      EXPECT_FALSE(hit) << c.what << ": hit " << hit->object->name();
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->object->name(), c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4) << c.what;
  }
}

TEST_F(Room, AMessageReachesEveryComponentWithAHandlerOfThatName) {
  EXPECT_EQ(sendMessage(h.object("near"), "OnPointerEnter"), 2);
  EXPECT_EQ(sendMessage(h.object("near"), "OnPointerExit"), 0);
  EXPECT_EQ(sendMessage(h.object("far"), "OnPointerEnter"), 0);
  // One call reaches both listeners of that type, as the two click notes show, but the answer is
  // only whether any was found.
  EXPECT_TRUE(callOperation(h.object("near"), "Listener", "OnPointerClick"));
  EXPECT_FALSE(callOperation(h.object("near"), "Listener", "OnPointerExit"));
  EXPECT_FALSE(callOperation(h.object("far"), "Listener", "OnPointerClick"));
  EXPECT_EQ(heard, (std::vector<std::string>{"first enter", "second enter", "first click", "second click"}));
}

TEST_F(Room, AGazeButtonHighlightsWhileLookedAtAndRunsItsBindingOnClick) {
  auto& button = h.component<GazeButton>("button");
  // A reference to the live material, so later comparisons see the colour change without fetching
  // it again.
  auto& look = h.component<MeshRenderer>("button").material;
  sendMessage(h.object("button"), "OnPointerEnter");
  EXPECT_TRUE(button.highlighted());
  EXPECT_EQ(look.color, (Color{1, 0, 0, 1}));
  sendMessage(h.object("button"), "OnPointerClick");
  EXPECT_EQ(heard, std::vector<std::string>{"second enter"});
  // An argument may hold slashes and dots.
  EXPECT_EQ(h.component<MeshRenderer>("near").material.picture, "slides/a.b");
  sendMessage(h.object("button"), "OnPointerExit");
  EXPECT_EQ(look.color, (Color{0.2f, 0.2f, 0.2f, 1}));

  // Switched off, the button ignores both messages: no highlight, and the list keeps its one
  // earlier entry.
  button.interactable = false;
  sendMessage(h.object("button"), "OnPointerEnter");
  sendMessage(h.object("button"), "OnPointerClick");
  EXPECT_FALSE(button.highlighted());
  EXPECT_EQ(heard.size(), 1u);
}

// A material follows the video player that targets it, frame by frame, and shows its own
// picture before the first frame and after the player has gone.
TEST(VideoSurface, AMaterialShowsThePlayersFramesWhileThereAreAny) {
  SimHarness h{ENGINE_TEST_SCENES};
  // Thirty frames at 30 a second make a clip of one second, which the steps below rely on: 0.5 +
  // 0.1 + 0.6 is 1.2 seconds, past the end.
  h.video().videos["sim-video:videos/demo"] = {.frameCount = 30, .frameRate = 30};
  ASSERT_EQ(h.load("VideoWall"), "");
  // Names the texture the screen would draw now, or gives an empty text if there is none. Frames
  // of the video carry their number after "#", so two frames differ in name.
  auto shown = [&] {
    auto& material = h.component<MeshRenderer>("screen").material;
    TexturePtr t = material.texture(h.runtime().platform().resources);
    return t ? t->source : "";
  };
  h.frame();
  EXPECT_EQ(shown(), "slides/poster") << "before the player is asked for anything";

  auto& player = h.component<VideoPlayer>("player");
  player.play();
  h.advance(0.5);
  EXPECT_EQ(shown(), "sim-video:videos/demo#" + std::to_string(player.frame()));
  std::string before = shown();
  h.advance(0.1);
  EXPECT_NE(shown(), before) << "the surface stopped at one frame";
  // Past the end the clip starts again.
  h.advance(0.6);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_LT(player.frame(), 30);

  // Code that sets a texture takes the surface over until the next frame of the player.
  h.component<MeshRenderer>("screen").setPicture("slides/other");
  EXPECT_EQ(shown(), "slides/other");
  h.frame();
  EXPECT_TRUE(shown().starts_with("sim-video:videos/demo#"));

  // The picture set by code has become the material's own, so it returns once the player is gone,
  // and not the poster from the scene.
  h.runtime().destroy(h.object("player"));
  h.frame();
  EXPECT_EQ(shown(), "slides/other");
}

}  // namespace
}  // namespace rehearse
