/*
 * Turns one press of Escape into a single action. onUpdate drops the press unless this scene is
 * the last loaded, then back() tries its choices in a fixed order and stops at the first that
 * applies: the loading notice, a full-screen page, the topmost open control, the background.
 */
#include "entry/back_key.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "entry/home_events.h"
#include "entry/loading_notice.h"
#include "ui_kit/panels.h"
#include "platform/device.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace rehearse {
namespace {

// An object's place in drawing order: the sibling indices from its root down.
std::vector<std::size_t> drawPlace(const Object& object) {
  std::vector<std::size_t> place;
  for (const Object* at = &object; at; at = at->parent()) {
    const auto& siblings = at->parent() ? at->parent()->children() : at->scene().roots();
    auto it = std::find_if(siblings.begin(), siblings.end(), [at](auto& s) { return s.get() == at; });
    place.push_back(std::size_t(it - siblings.begin()));
  }
  // The walk climbs from the object to its root, so the indices come out deepest first; the
  // comparison in topmostOpen needs the root's index in front.
  std::reverse(place.begin(), place.end());
  return place;
}

bool pressable(const Button* control) {
  return control && control->interactable && control->enabled() && isOpen(&control->object());
}

}  // namespace

Button* topmostOpen(const std::vector<Button*>& controls) {
  Button* top = nullptr;
  std::vector<std::size_t> topPlace;
  for (Button* control : controls) {
    if (!pressable(control)) continue;
    auto place = drawPlace(control->object());
    // Vectors compare element by element: {0, 2, 1} beats both {0, 2} and {0, 1, 5}, so a child
    // outranks its parent and a later sibling outranks all that lies under an earlier one.
    if (!top || place > topPlace) {
      top = control;
      topPlace = std::move(place);
    }
  }
  return top;
}

void BackKey::onUpdate() {
  const auto& scenes = runtime().scenes();
  if (scenes.empty() || scenes.back().get() != &object().scene()) return;
  if (runtime().platform().keyboard->keyDown(Keyboard::Escape)) back();
}

void BackKey::back() {
  if (loading && isOpen(&loading->object())) {
    loading->sayStillWaiting();
    return;
  }
  // The test does the closing itself, so one press does not also reach a control on the panels.
  if (home && home->closeFullScreenPage()) return;
  if (Button* control = topmostOpen(controls)) {
    control->click();
    return;
  }
  runtime().platform().device->moveToBackground();
}

void BackKey::describe(ComponentTable<BackKey>& t) {
  t.field("controls", &BackKey::controls)
      .field("loading", &BackKey::loading)
      .field("home", &BackKey::home);
}

}  // namespace rehearse
