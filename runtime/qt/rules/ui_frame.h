#pragma once
// One frame of the UI as the window draws and touches it: the open canvases of every open
// scene walked in drawing order (canvases by sorting order, then parents before children,
// children in order), flattened into what to paint and what a finger can hit. Built fresh
// each frame from the engine's nodes, so the window keeps no copy of the UI's state.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "platform/geometry.h"
#include "platform/texture.h"

namespace rehearse {

class Runtime;

// The component T of the object while it is enabled, or null.
template <class T>
T* enabledOn(const Object& o) {
  T* c = o.getComponent<T>();
  return c && c->enabled() ? c : nullptr;
}

struct UiDrawItem {
  // FocusRing: the keyboard's focus, drawn over everything around `rect`.
  enum class Kind { Image, RawImage, Text, Input, Slider, FocusRing };
  Kind kind = Kind::Image;
  Object* object = nullptr;
  Rect rect;                 // canvas units, origin bottom left, y up
  std::optional<Rect> clip;  // the viewport of an enclosing scroll view
  float rotation = 0;        // degrees counter-clockwise about `pivot`
  Vec2 pivot;                // canvas units
  float alpha = 1;           // the move-in/move-out fade of the enclosing panels
  Color color;
  TexturePtr texture;
  // An image whose picture is set but not found: drawn as a placeholder with the path.
  std::string missingPicture;
  bool preserveAspect = false;
  // Texts and inputs.
  std::string text;
  float fontSize = 48;
  int alignment = 11;
  bool bold = false;
  bool placeholder = false;  // an empty input showing its placeholder
  // Sliders: the value as a fraction of the range.
  float fraction = 0;

  // Every field counts, the texture by identity: a picture never changes in place.
  bool operator==(const UiDrawItem&) const = default;
};

struct UiHitTarget {
  Object* object = nullptr;
  Rect rect;
  std::optional<Rect> clip;
  std::size_t order = 0;  // how many draw items come before it: those after it are drawn over it
};

struct UiFrame {
  std::vector<UiDrawItem> items;
  std::vector<UiHitTarget> targets;  // in drawing order: the last one under a point is on top
  // The object whose Button or input is held down, drawn pressed.
  static UiFrame collect(Runtime& runtime, const Object* pressed);
  // The topmost target under a canvas point, or null.
  Object* hit(Vec2 point) const;
  // Without the input being edited in the native line edit, which draws it instead.
  void leaveOutInput(const Object* edited);
};

class InputField;
// The size of an input's own text, in canvas units.
float inputFontSize(const InputField& input);

// A node's rectangle in canvas units: its own, or its closest parent's (a canvas is the screen).
Rect nodeRect(const Object& object);

// The open canvases, by sorting order.
std::vector<Object*> openCanvases(Runtime& runtime);

}  // namespace rehearse
