#pragma once
// One frame of the 3D scene as the window draws it: the main camera's eyes (one view, or two
// side by side while XR runs), the panorama around them, and every open mesh and label with
// its placement. Built fresh each frame from the engine's nodes, like the UI frame; the
// renderer only turns it into pixels.
#include <optional>
#include <string>
#include <vector>

#include "engine/math3d.h"
#include "engine/nodes3d.h"
#include "platform/texture.h"

namespace rehearse {

class Runtime;

// Column-major, as OpenGL reads it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 of(const Affine& a);
  static Mat4 perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;  // pixels from the top left
};

struct EyeView {
  Viewport viewport;
  Mat4 view;        // world to the eye's OpenGL space (looking down -z)
  Mat4 projection;
  Quat rotation;    // where the eye looks, for the panorama
  float fieldOfView = 60;
  float aspect = 1;
};

struct MeshItem {
  Mesh mesh = Mesh::Quad;
  Mat4 model;
  Color color;
  TexturePtr texture;
  bool overlay = false;
};

struct LabelItem {
  std::string text;
  Mat4 model;  // at the label's anchor point, unscaled by its text
  float fontSize = 0.1f;
  Color color;
  int alignment = 11;
};

struct SkyItem {
  TexturePtr texture;
  float exposure = 1;
  float rotation = 0;
};

struct SceneFrame {
  std::vector<EyeView> eyes;  // empty: no open main camera, nothing 3D to draw
  std::optional<SkyItem> sky;
  std::vector<MeshItem> meshes;
  std::vector<LabelItem> labels;

  // `stereo` while XR runs: two eyes `eyeSeparation` apart, each on half of the width.
  static SceneFrame collect(Runtime& runtime, int pixelWidth, int pixelHeight, bool stereo, float eyeSeparation);
};

}  // namespace rehearse
