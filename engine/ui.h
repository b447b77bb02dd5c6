#pragma once
// UI nodes as components. Layout follows the anchor model the app's layout arithmetic was
// designed for: a rectangle is placed by anchors (fractions of the parent rectangle), a
// pivot (fraction of its own size), an anchored position (pivot offset from the anchor
// reference point) and a size delta (added to the anchored size). Canvas units are design
// pixels with the origin at the bottom left and y upwards; the canvas is as large as the
// screen in pixels.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "platform/geometry.h"
#include "platform/texture.h"

namespace rehearse {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  float rotation = 0;  // degrees about the pivot, counter-clockwise
  Vec2 scale{1, 1};

  // The rectangle in canvas units, from the parents' rectangles.
  Rect rect() const;
  Vec2 size() const;

  static void describe(ComponentTable<RectTransform>& t);
};

// The root of a UI tree. Its rectangle is the whole screen in pixels; the runtime keeps the
// pixel size up to date.
class Canvas : public Component {
 public:
  int pixelWidth = 1284;
  int pixelHeight = 2788;
  // Landscape canvases are drawn when the screen is in landscape.
  int sortingOrder = 0;

  Rect rect() const { return {0, 0, float(pixelWidth), float(pixelHeight)}; }
  static void describe(ComponentTable<Canvas>& t);
};

// A picture from the app's resources by path, or a texture set by code (a downloaded
// avatar). A texture set by code wins over the path until the path is set again.
class Image : public Component {
 public:
  std::string picture;
  Color color;
  bool preserveAspect = false;
  bool raycastTarget = true;

  void setPicture(const std::string& path);
  void setTexture(TexturePtr texture);
  // The texture to draw: the one set by code, or the resource at `picture`.
  TexturePtr texture();
  const TexturePtr& assignedTexture() const { return texture_; }

  static void describe(ComponentTable<Image>& t);

 private:
  TexturePtr texture_;
  TexturePtr resolved_;
  std::string resolvedPath_;
};

// A texture shown as it is (video frames, camera).
class RawImage : public Component {
 public:
  TexturePtr texture;
  Color color;
  static void describe(ComponentTable<RawImage>& t);
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 48;
  Color color{0, 0, 0, 1};
  // 0 left, 1 centre, 2 right; upper/middle/lower by tens (0, 10, 20).
  int alignment = 11;
  bool bold = false;
  static void describe(ComponentTable<Text>& t);
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;
  // Handlers connected in code run after the scene's bindings.
  Signal<> clicked;

  // A tap: nothing happens unless the button is open (enabled, on an active object) and
  // interactable.
  void click();
  static void describe(ComponentTable<Button>& t);
};

class Slider : public Component {
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  std::vector<Binding> onDragBegin;
  std::vector<Binding> onDragEnd;
  Signal<float> valueChanged;

  void setValue(float v);
  // Keeps the value without telling the listeners (a player moving its own slider).
  void setValueWithoutNotify(float v);
  void beginDrag();
  void endDrag();
  bool dragging() const { return dragging_; }
  static void describe(ComponentTable<Slider>& t);

 private:
  bool dragging_ = false;
};

class InputField : public Component {
 public:
  std::string text;
  std::string placeholder;
  bool password = false;
  bool interactable = true;
  int characterLimit = 0;  // 0: none
  std::vector<Binding> onValueChanged;
  Signal<const std::string&> textChanged;

  // What typing does: the text changes and the change event runs.
  void setText(const std::string& value);
  static void describe(ComponentTable<InputField>& t);
};

class ScrollRect : public Component {
 public:
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  // 1 is the top, 0 the bottom.
  float verticalNormalizedPosition = 1;
  float horizontalNormalizedPosition = 0;

  // Moves the content by a drag of `delta` canvas units.
  void scrollBy(Vec2 delta);
  static void describe(ComponentTable<ScrollRect>& t);
};

// Move-in and move-out of a panel with its children: a slide from or to an offset of its
// resting position, with a fade. A panel that has moved out ends inactive and back at its
// resting position. A panel that is not open is not animated.
class UIAnimation : public Component {
 public:
  Vec2 moveInFrom{0, 0};  // offset the panel comes from
  Vec2 moveOutTo{0, 0};   // offset the panel goes to
  float moveInTime = 0.3f;
  float fadeOutTime = 0.3f;
  bool fade = true;

  void moveIn();
  void moveOut();
  bool animating() const { return phase_ != Phase::Idle; }
  bool movingOut() const { return phase_ == Phase::Out; }
  // Opacity of the panel and its children while animating.
  float alpha() const { return alpha_; }
  void setFadeOutTime(float seconds) { fadeOutTime = seconds; }

  void onUpdate() override;
  double restsUntil() const override;
  static void describe(ComponentTable<UIAnimation>& t);

 private:
  enum class Phase { Idle, In, Out };
  void apply(float t);
  void finish();
  RectTransform* rectTransform() const;

  Phase phase_ = Phase::Idle;
  double startTime_ = 0;
  Vec2 home_{};
  bool haveHome_ = false;
  float alpha_ = 1;
};

// Turns its object about the pivot while it is open, as a loading indicator does, in
// `stepsPerTurn` steps, and rests until the next step: the loop wakes some 20 times a second
// for it, not at the display's rate. Only an open component is updated or asked when it
// rests, so a hidden indicator neither moves nor keeps frames running.
class Spinner : public Component {
 public:
  float turnsPerSecond = 0.8f;
  int stepsPerTurn = 24;

  void onUpdate() override;
  double restsUntil() const override;
  static void describe(ComponentTable<Spinner>& t);

 private:
  double stepSeconds() const;
};

// Opacity of every UI node below this object, from the closest UIAnimation upwards.
float uiAlpha(const Object& object);

void registerUiComponents(ComponentRegistry& registry);

}  // namespace rehearse
