/*
 * Turns the camera's transform into angles and ray hits, and files the region a scene names under
 * the recording's own clock. A scene samples while its capture runs and calls keep once the
 * recording is saved. The last sample's time is stored because captureTime gives nothing after the
 * capture ends.
 */
#include "vr/gaze_sampling.h"

#include <cmath>
#include <numbers>

#include "audio/sound_recording_manager.h"
#include "engine/log.h"
#include "engine/math3d.h"
#include "engine/nodes3d.h"
#include "report/report_file.h"
#include "vr/practice_scene.h"
#include "vr/recentering.h"

namespace rehearse {
namespace {
constexpr double degreesPerRadian = 180 / std::numbers::pi;
}  // namespace

report::HeadDirection headDirection(const Object& camera, const Object* anchor) {
  const auto* view = camera.getComponent<Transform>();
  if (!view) return {};
  Vec3 forward = view->forward();
  // Negated so that looking down is positive: a forward y of -0.5 gives 30 degrees. The clamp
  // stops rounding just past 1 from making asin return NaN.
  double pitch = std::asin(std::clamp(-double(forward.y), -1.0, 1.0)) * degreesPerRadian;
  double yaw = std::atan2(double(forward.x), double(forward.z));
  if (const auto* front = anchor ? anchor->getComponent<Transform>() : nullptr) {
    Vec3 to = front->position() - view->position();
    yaw -= std::atan2(double(to.x), double(to.z));
  }
  // The difference of two angles can pass the half turn: 170 minus -170 is 340 degrees, which
  // folds to -20.
  yaw = std::remainder(yaw, 2 * std::numbers::pi) * degreesPerRadian;
  return {yaw, pitch};
}

bool viewMeets(const Object& camera, const Object& quad) {
  const auto* view = camera.getComponent<Transform>();
  if (!view || !quad.activeInHierarchy()) return false;
  // In its own space the quad lies in the plane z = 0 and reaches 0.5 each way, so its scale and
  // turn need no further care.
  Affine toQuad = localToWorld(quad).inverted();
  Vec3 origin = toQuad.point(view->position());
  Vec3 direction = toQuad.direction(view->forward());
  if (std::abs(direction.z) < 1e-6f) return false;
  float along = -origin.z / direction.z;
  // The quad's plane is behind the viewer, or the viewer is in it.
  if (along <= 0) return false;
  Vec3 at = origin + direction * along;
  return std::abs(at.x) <= 0.5f && std::abs(at.y) <= 0.5f;
}

std::optional<double> captureTime(const Component& owner) {
  const auto* manager = owner.getComponent<SoundRecordingManager>();
  const MicrophoneRecorder* recorder = manager ? manager->recorder() : nullptr;
  if (!recorder || !recorder->capturing() || !recorder->clip()) return std::nullopt;
  // 96000 captured at a frequency of 48000 is 2 seconds; the floor of 1 avoids dividing by zero.
  return double(recorder->captured()) / double(std::max(1, recorder->clip()->frequency));
}

const Object* roomFront(const Object* camera) {
  const auto* recenter = camera ? camera->getComponent<RecenterVRScene>() : nullptr;
  return recenter ? recenter->anchor : nullptr;
}

void GazeSampling::sample(const Component& owner, const std::string& region) {
  if (auto at = captureTime(owner)) {
    track.sample(*at, region);
    last = *at;
  }
}

void GazeSampling::keep(const Component& owner) const {
  auto folder = handOffRecording(owner).parent_path();
  if (auto failure = report::saveGaze(folder, {room, track.spans(last)}))
    log::error("Practice report: where the speaker looked was not kept: " + *failure);
}

}  // namespace rehearse
