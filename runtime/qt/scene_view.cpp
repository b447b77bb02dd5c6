/*
 * Turns the main camera and the open 3D components into plain data for one frame. collect() builds
 * the eyes first, through eye(), which joins the camera's placement and lens into a view and a
 * projection matrix; sky, meshes and labels follow. Without a main camera it returns before
 * gathering anything.
 */
#include "runtime/qt/scene_view.h"

#include <cmath>
#include <numbers>

#include "engine/runtime.h"
#include "platform/platform.h"

namespace rehearse {

// Affine is indexed by row, then column, so the copy swaps the two. The bottom row keeps the 0, 0,
// 0, 1 of a default Mat4.
Mat4 Mat4::of(const Affine& a) {
  Mat4 r;
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = a.m[row][c];
  r.m[12] = a.t.x;
  r.m[13] = a.t.y;
  r.m[14] = a.t.z;
  return r;
}

Mat4 Mat4::perspective(float fieldOfViewDegrees, float aspect, float n, float f) {
  Mat4 r;
  // Dividing by 360 gives half the angle in radians, so 90 degrees yields t = 1. The angle is the
  // vertical one; the width follows from the aspect.
  float t = 1 / std::tan(fieldOfViewDegrees * std::numbers::pi_v<float> / 360);
  r.m[0] = t / aspect;
  r.m[5] = t;
  // Depth runs from -1 at n to 1 at f after the division by w, so n and f must differ.
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  r.m[15] = 0;
  return r;
}

// The product applies b first, then a.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

namespace {

// The scenes' space has z forward; OpenGL's eye space looks down -z.
const Mat4 flipZ = [] {
  Mat4 m;
  m.m[10] = -1;
  return m;
}();

EyeView eye(const Camera& camera, Vec3 offset, Viewport viewport) {
  auto* transform = camera.getComponent<Transform>();
  Quat rotation = transform ? transform->rotation() : Quat{};
  // The offset turns with the camera, so the two eyes stay side by side whichever way it looks.
  Vec3 position = (transform ? transform->position() : Vec3{}) + rotate(rotation, offset);
  EyeView e;
  e.viewport = viewport;
  e.rotation = rotation;
  e.fieldOfView = camera.fieldOfView;
  e.aspect = camera.aspect() > 0 ? camera.aspect() : float(viewport.width) / float(std::max(1, viewport.height));
  // Inverting the camera's placement takes world points into its space; flipZ then turns forward
  // to -z. The scale is fixed at 1, so the camera's own scale has no effect.
  e.view = flipZ * Mat4::of(Affine::of(position, rotation, {1, 1, 1}).inverted());
  e.projection = Mat4::perspective(e.fieldOfView, e.aspect, camera.nearClip, camera.farClip);
  return e;
}

}  // namespace

SceneFrame SceneFrame::collect(Runtime& runtime, int width, int height, bool stereo, float eyeSeparation) {
  SceneFrame frame;
  Camera* camera = mainCamera(runtime);
  if (!camera) return frame;
  if (stereo) {
    int half = width / 2;
    frame.eyes.push_back(eye(*camera, {-eyeSeparation / 2, 0, 0}, {0, 0, half, height}));
    // The right eye takes the remainder, so an odd width of 1001 splits into 500 and 501.
    frame.eyes.push_back(eye(*camera, {eyeSeparation / 2, 0, 0}, {half, 0, width - half, height}));
  } else {
    frame.eyes.push_back(eye(*camera, {}, {0, 0, width, height}));
  }
  Resources* resources = runtime.platform().resources;
  if (auto* sky = camera->getComponent<Skybox>()) {
    Material& m = sky->material();
    frame.sky = SkyItem{m.texture(resources), m.getFloat("_Exposure"), m.getFloat("_Rotation")};
  }
  for (MeshRenderer* r : runtime.openComponentsOf<MeshRenderer>())
    frame.meshes.push_back({r->mesh, Mat4::of(localToWorld(r->object())), r->material.color,
                            r->material.texture(resources), r->overlay});
  for (TextMesh* t : runtime.openComponentsOf<TextMesh>())
    if (!t->text.empty())
      frame.labels.push_back({t->text, Mat4::of(localToWorld(t->object())), t->fontSize, t->color, t->alignment});
  return frame;
}

}  // namespace rehearse
