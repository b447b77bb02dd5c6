/*
 * Swaps the colour of the renderer's material as the pointer enters and leaves, and invokes the
 * onClick bindings on a click. Enter and exit both go through paint, which remembers the colour to
 * put back.
 */
#include "engine/gaze_button.h"

#include "engine/nodes3d.h"
#include "engine/runtime.h"

namespace rehearse {

void GazeButton::paint(bool highlighted) {
  // A repeated enter must stop here, or normalColor_ would be overwritten with the highlight
  // colour and the exit could not restore the original.
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  auto* renderer = getComponent<MeshRenderer>();
  if (!renderer) return;
  if (highlighted) {
    normalColor_ = renderer->material.color;
    renderer->material.color = highlightColor;
  } else {
    renderer->material.color = normalColor_;
  }
}

void GazeButton::OnPointerEnter() { paint(interactable); }
void GazeButton::OnPointerExit() { paint(false); }

void GazeButton::OnPointerClick() {
  if (!interactable || !object().activeInHierarchy()) return;
  runtime().invoke(onClick);
}

void GazeButton::describe(ComponentTable<GazeButton>& t) {
  t.field("highlightColor", &GazeButton::highlightColor)
      .field("interactable", &GazeButton::interactable)
      .field("onClick", &GazeButton::onClick)
      .op("OnPointerEnter", &GazeButton::OnPointerEnter)
      .op("OnPointerExit", &GazeButton::OnPointerExit)
      .op("OnPointerClick", &GazeButton::OnPointerClick);
}

}  // namespace rehearse
