/*
 * Flattens the open canvases into a list of things to paint and a list of things to touch.
 * collect() takes the canvases from openCanvases() and runs one Walk over each tree, which appends
 * to both lists as it goes, so position in a list is drawing order. Clip and fade travel down as
 * arguments, so a node affects its descendants but not its siblings. The font scale is kept in the
 * Walk instead, so enterCanvas() must run before visit() for each canvas. hit() then reads the
 * targets from the back.
 */
#include "runtime/qt/rules/ui_frame.h"

#include <algorithm>

#include "core/utf8.h"
#include "engine/runtime.h"
#include "engine/ui.h"

namespace rehearse {

namespace {

// The usual tints of a button's picture: darker while held, faded when it cannot be used.
constexpr float pressedShade = 0.78f;
constexpr float disabledAlpha = 0.5f;
constexpr float designWidth = 1284;

// Without a clip so far, b becomes the clip. Rectangles that don't meet give a size of zero, not a
// negative one: spans 0 to 100 and 150 to 200 give x0 = 150, x1 = 100 and width 0. The result is
// still set, so it isn't mistaken for "no clip".
std::optional<Rect> intersect(std::optional<Rect> a, Rect b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

class Walk {
 public:
  Walk(UiFrame& frame, const Object* pressed) : frame_(frame), pressed_(pressed) {}

  // Font sizes are design pixels of the 1284-wide portrait layout, like the positions the
  // layout steps scale; on a canvas of another size they scale with its shorter side, so a
  // label keeps fitting the rectangle those steps scaled for it.
  void enterCanvas(const Canvas& canvas) {
    // A canvas of 642 by 1400 gives 0.5, so a font size of 48 becomes 24.
    fontScale_ = float(std::min(canvas.pixelWidth, canvas.pixelHeight)) / designWidth;
  }

  void visit(Object& object, std::optional<Rect> clip, float alpha) {
    // Returning here skips the children too, so a closed panel neither draws nor takes taps
    // anywhere below it.
    if (!object.activeSelf() || object.markedForDestruction()) return;
    // Fades multiply on the way down: a panel at 0.5 inside another at 0.5 draws at 0.25.
    if (auto* animation = enabledOn<UIAnimation>(object)) alpha *= animation->alpha();
    Rect rect = nodeRect(object);
    float rotation = 0;
    Vec2 pivot{rect.x + rect.width / 2, rect.y + rect.height / 2};
    if (auto* rt = object.getComponent<RectTransform>()) {
      rotation = rt->rotation;
      pivot = {rect.x + rt->pivot.x * rect.width, rect.y + rt->pivot.y * rect.height};
    }
    // One node can add several items, each a copy of this base. The order of the blocks below is
    // their paint order, so a node's text lands over its own image.
    UiDrawItem base;
    base.object = &object;
    base.rect = rect;
    base.clip = clip;
    base.alpha = alpha;
    base.rotation = rotation;
    base.pivot = pivot;

    auto* button = enabledOn<Button>(object);
    if (auto* image = enabledOn<Image>(object)) {
      UiDrawItem item = base;
      item.kind = UiDrawItem::Kind::Image;
      item.color = image->color;
      item.texture = image->texture();
      if (!item.texture && !image->picture.empty()) item.missingPicture = image->picture;
      item.preserveAspect = image->preserveAspect;
      // Disabled is tested first, so a button that can't be used doesn't darken while held.
      if (button && !button->interactable) item.color.a *= disabledAlpha;
      else if (button && &object == pressed_) item.color = shade(item.color);
      frame_.items.push_back(std::move(item));
    }
    if (auto* raw = enabledOn<RawImage>(object)) {
      UiDrawItem item = base;
      item.kind = UiDrawItem::Kind::RawImage;
      item.color = raw->color;
      item.texture = raw->texture;
      frame_.items.push_back(std::move(item));
    }
    if (auto* text = enabledOn<Text>(object)) {
      UiDrawItem item = base;
      item.kind = UiDrawItem::Kind::Text;
      item.text = text->text;
      item.fontSize = text->fontSize * fontScale_;
      item.color = text->color;
      item.alignment = text->alignment;
      item.bold = text->bold;
      frame_.items.push_back(std::move(item));
    }
    auto* input = enabledOn<InputField>(object);
    if (input) {
      UiDrawItem item = base;
      item.kind = UiDrawItem::Kind::Input;
      // The placeholder is chosen before masking, so an empty password field shows its hint in
      // plain words.
      item.placeholder = input->text.empty();
      item.text = item.placeholder ? input->placeholder
                                   : input->password ? masked(input->text) : input->text;
      item.fontSize = inputFontSize(*input);
      item.color = item.placeholder ? Color{0.55f, 0.55f, 0.55f, 1} : Color{0.1f, 0.1f, 0.1f, 1};
      item.alignment = 10;  // middle left
      frame_.items.push_back(std::move(item));
    }
    auto* slider = enabledOn<Slider>(object);
    if (slider) {
      UiDrawItem item = base;
      item.kind = UiDrawItem::Kind::Slider;
      float range = slider->maxValue - slider->minValue;
      // An empty or reversed range gives 0 instead of dividing by zero. A value of 3 between 1 and
      // 5 gives 0.5.
      item.fraction = range > 0 ? (slider->value - slider->minValue) / range : 0;
      item.color = slider->interactable ? Color{0.2f, 0.45f, 0.9f, 1} : Color{0.6f, 0.6f, 0.6f, 1};
      frame_.items.push_back(std::move(item));
    }
    auto* scroll = enabledOn<ScrollRect>(object);
    // Whether a button is interactable isn't asked here: a disabled one stays a target and keeps
    // the tap from what lies beneath it.
    bool targetable = button || input || slider || scroll;
    if (auto* image = enabledOn<Image>(object); image && image->raycastTarget) targetable = true;
    // Pushed after the node's own items, so they count as before it: a node adding two items to a
    // frame of five gets order 7.
    if (targetable) frame_.targets.push_back({&object, rect, clip, frame_.items.size()});

    // Narrowed only now, so the scroll view itself keeps the outer clip and just its children are
    // cut to its rectangle. Nested scroll views keep the overlap.
    if (scroll) clip = intersect(clip, rect);
    for (auto& child : object.children()) visit(*child, clip, alpha);
  }

 private:
  static Color shade(Color c) { return {c.r * pressedShade, c.g * pressedShade, c.b * pressedShade, c.a}; }

  // One dot per character, not per UTF-8 byte.
  static std::string masked(const std::string& text) {
    std::string out;
    for (std::size_t i = utf8Length(text); i > 0; --i) out += "\u2022";
    return out;
  }

  UiFrame& frame_;
  const Object* pressed_;
  float fontScale_ = 1;
};

}  // namespace

// The canvas is tested first at each level, so an object with both components gets the canvas
// rectangle. With neither on the whole parent chain the result is a default Rect.
Rect nodeRect(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    if (auto* canvas = o->getComponent<Canvas>()) return canvas->rect();
    if (auto* rt = o->getComponent<RectTransform>()) return rt->rect();
  }
  return {};
}

float inputFontSize(const InputField& input) {
  // A share of the field's height, which the layout has already scaled to the canvas.
  return nodeRect(input.object()).height * 0.4f;
}

std::vector<Object*> openCanvases(Runtime& runtime) {
  std::vector<Object*> canvases;
  for (auto& scene : runtime.scenes())
    for (auto& root : scene->roots())
      if (root->activeSelf() && !root->markedForDestruction() && root->getComponent<Canvas>())
        canvases.push_back(root.get());
  // The stable sort keeps canvases of equal order in scene order, then root order, so they don't
  // swap places between frames.
  std::stable_sort(canvases.begin(), canvases.end(), [](Object* a, Object* b) {
    return a->getComponent<Canvas>()->sortingOrder < b->getComponent<Canvas>()->sortingOrder;
  });
  return canvases;
}

UiFrame UiFrame::collect(Runtime& runtime, const Object* pressed) {
  UiFrame frame;
  Walk walk(frame, pressed);
  for (Object* canvas : openCanvases(runtime)) {
    walk.enterCanvas(*canvas->getComponent<Canvas>());
    walk.visit(*canvas, std::nullopt, 1);
  }
  return frame;
}

// Removes only the field's text item. Its background image and its hit target stay, so it can
// still be touched.
void UiFrame::leaveOutInput(const Object* edited) {
  if (!edited) return;
  std::erase_if(items, [edited](const UiDrawItem& item) {
    return item.kind == UiDrawItem::Kind::Input && item.object == edited;
  });
}

// The clip test keeps a row scrolled out of its viewport from taking taps there.
Object* UiFrame::hit(Vec2 point) const {
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (it->rect.contains(point) && (!it->clip || it->clip->contains(point))) return it->object;
  return nullptr;
}

}  // namespace rehearse
