#pragma once
// A button in the 3D scene, worked by the gaze pointer: highlighted while looked at, its
// bindings run on a trigger. Its look comes from the MeshRenderer on the same object.
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/geometry.h"

namespace rehearse {

class GazeButton : public Component {
 public:
  // Amber dark enough for the white labels on the buttons to read at 4.5:1 or more.
  Color highlightColor{0.62f, 0.33f, 0.0f, 1};
  bool interactable = true;
  std::vector<Binding> onClick;

  bool highlighted() const { return highlighted_; }

  // The pointer's messages.
  void OnPointerEnter();
  void OnPointerExit();
  void OnPointerClick();

  static void describe(ComponentTable<GazeButton>& t);

 private:
  void paint(bool highlighted);
  bool highlighted_ = false;
  Color normalColor_;
};

}  // namespace rehearse
