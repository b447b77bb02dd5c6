/*
 * Lays out UI nodes, finds the pictures they show, applies input to the controls and runs the
 * panel and spinner animations. Rectangles are not stored: each query climbs through the parents
 * to a Canvas, so a changed layout field counts from the next query on. Slider and InputField
 * update their own state before they tell scene bindings or signals. The animated components work
 * out their pose from the runtime clock in onUpdate and report through restsUntil when they need
 * to run again.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "platform/resources.h"

namespace rehearse {

// ---- RectTransform ----------------------------------------------------------------------

namespace {
// Finds the nearest ancestor that has a rectangle, skipping objects with neither component. Asking
// a RectTransform recurses through rect() until a Canvas ends the climb; with no such ancestor the
// result is a default Rect.
Rect parentRect(const Object& object) {
  for (const Object* p = object.parent(); p; p = p->parent()) {
    if (auto* canvas = p->getComponent<Canvas>()) return canvas->rect();
    if (auto* rt = p->getComponent<RectTransform>()) return rt->rect();
  }
  return {};
}
}  // namespace

// On an object with a Canvas the layout fields are ignored and the canvas rectangle is returned.
// Rotation is not applied here, so callers get the unrotated rectangle.
Rect RectTransform::rect() const {
  if (auto* canvas = getComponent<Canvas>()) return canvas->rect();
  Rect parent = parentRect(object());
  Vec2 anchorLow{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vec2 anchorHigh{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  // With equal anchors the difference is zero and sizeDelta is the whole size; with anchors apart
  // it is added to the stretched size, so a negative value makes an inset.
  Vec2 size = (anchorHigh - anchorLow) + sizeDelta;
  Vec2 reference{lerp(anchorLow.x, anchorHigh.x, pivot.x), lerp(anchorLow.y, anchorHigh.y, pivot.y)};
  Vec2 pivotAt = reference + anchoredPosition;
  Vec2 scaled = size * scale;
  // Scaling keeps the pivot point fixed. In a parent 1000 wide at x 0, with the default fields,
  // the pivot lies at 500 and x is 500 - 0.5 * 100 = 450; with scale 2 the width is 200 and x is
  // 400.
  return {pivotAt.x - pivot.x * scaled.x, pivotAt.y - pivot.y * scaled.y, scaled.x, scaled.y};
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

void RectTransform::describe(ComponentTable<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("rotation", &RectTransform::rotation)
      .field("scale", &RectTransform::scale);
}

void Canvas::describe(ComponentTable<Canvas>& t) {
  t.field("pixelWidth", &Canvas::pixelWidth)
      .field("pixelHeight", &Canvas::pixelHeight)
      .field("sortingOrder", &Canvas::sortingOrder);
}

// ---- Image ------------------------------------------------------------------------------

void Image::setPicture(const std::string& path) {
  // The assigned texture has to go, since texture() prefers it over the path. Writing the picture
  // field directly leaves it in place.
  picture = path;
  texture_.reset();
}

void Image::setTexture(TexturePtr texture) { texture_ = std::move(texture); }

// Setting a null texture by code falls back to the path. The lookup is kept with the path it was
// made for, so a direct write to picture is noticed too.
TexturePtr Image::texture() {
  if (texture_) return texture_;
  if (picture.empty()) return nullptr;
  if (resolvedPath_ != picture) {
    // Stored before the lookup, so a failed one is also remembered and not repeated on each draw
    // until the path changes.
    resolvedPath_ = picture;
    auto* resources = runtime().platform().resources;
    resolved_ = resources ? resources->picture(picture) : nullptr;
  }
  return resolved_;
}

void Image::describe(ComponentTable<Image>& t) {
  t.field("picture", &Image::picture)
      .field("color", &Image::color)
      .field("preserveAspect", &Image::preserveAspect)
      .field("raycastTarget", &Image::raycastTarget);
}

// The texture is no described field; it is set at run time, for example by VideoPlayer::onUpdate.
void RawImage::describe(ComponentTable<RawImage>& t) { t.field("color", &RawImage::color); }

void Text::describe(ComponentTable<Text>& t) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold);
}

// ---- controls ---------------------------------------------------------------------------

void Button::click() {
  if (!interactable || !enabled() || !object().activeInHierarchy()) return;
  runtime().invoke(onClick);
  clicked.raise();
}

void Button::describe(ComponentTable<Button>& t) {
  t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

// Listeners get the clamped value, and they are told even when it equals the old one.
void Slider::setValue(float v) {
  setValueWithoutNotify(v);
  valueChanged.raise(value);
}

// std::clamp requires minValue not to exceed maxValue.
void Slider::setValueWithoutNotify(float v) { value = std::clamp(v, minValue, maxValue); }

void Slider::beginDrag() {
  if (!interactable || !object().activeInHierarchy()) return;
  dragging_ = true;
  runtime().invoke(onDragBegin);
}

// Checks only dragging_, so a drag that began still ends with its bindings when the slider has
// become non-interactable meanwhile. A begin that was refused has no matching end.
void Slider::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  runtime().invoke(onDragEnd);
}

void Slider::describe(ComponentTable<Slider>& t) {
  t.field("value", &Slider::value)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("interactable", &Slider::interactable)
      .field("onDragBegin", &Slider::onDragBegin)
      .field("onDragEnd", &Slider::onDragEnd);
}

void InputField::setText(const std::string& value) {
  std::string next = value;
  if (characterLimit > 0 && int(next.size()) > characterLimit) next.resize(characterLimit);
  // Compared after the cut: with a limit of 3 and "abc" in the field, typing "abcd" gives "abc"
  // again and no event runs. The check also stops a handler that sets the same text from
  // recursing.
  if (next == text) return;
  text = next;
  runtime().invoke(onValueChanged);
  textChanged.raise(text);
}

void InputField::describe(ComponentTable<InputField>& t) {
  t.field("text", &InputField::text)
      .field("placeholder", &InputField::placeholder)
      .field("password", &InputField::password)
      .field("interactable", &InputField::interactable)
      .field("characterLimit", &InputField::characterLimit)
      .field("onValueChanged", &InputField::onValueChanged);
}

void ScrollRect::scrollBy(Vec2 delta) {
  if (!content) return;
  Rect view = getComponent<RectTransform>() ? getComponent<RectTransform>()->rect() : Rect{};
  Rect inner = content->rect();
  if (vertical) {
    // Content smaller than the view gives range 0, which pins it at 0 and avoids a division by
    // zero below.
    float range = std::max(0.0f, inner.height - view.height);
    content->anchoredPosition.y = std::clamp(content->anchoredPosition.y + delta.y, 0.0f, range);
    // Canvas y points up, so a growing offset lifts the content and shows what lies lower. Content
    // 1000 high in a view of 600 has range 400; an offset of 100 gives 1 - 100 / 400 = 0.75.
    verticalNormalizedPosition = range > 0 ? 1 - content->anchoredPosition.y / range : 1;
  }
  if (horizontal) {
    float range = std::max(0.0f, inner.width - view.width);
    // The sign is the reverse of the vertical case: content moves left, to negative x, to show
    // what lies further right. With range 400, x = -100 gives 0.25.
    content->anchoredPosition.x = std::clamp(content->anchoredPosition.x + delta.x, -range, 0.0f);
    horizontalNormalizedPosition = range > 0 ? -content->anchoredPosition.x / range : 0;
  }
}

void ScrollRect::describe(ComponentTable<ScrollRect>& t) {
  t.field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical);
}

// ---- UIAnimation ------------------------------------------------------------------------

RectTransform* UIAnimation::rectTransform() const { return getComponent<RectTransform>(); }

void UIAnimation::moveIn() {
  if (!object().activeInHierarchy()) return;
  auto* rt = rectTransform();
  // The resting position is taken only once. Taking it again during a slide would make a halfway
  // offset the new home.
  if (!haveHome_ && rt) {
    home_ = rt->anchoredPosition;
    haveHome_ = true;
  }
  phase_ = Phase::In;
  startTime_ = runtime().time();
  // Puts the panel at its starting offset at once, so it is not seen at rest before the first
  // update.
  apply(0);
}

void UIAnimation::moveOut() {
  if (!object().activeInHierarchy()) return;
  auto* rt = rectTransform();
  if (!haveHome_ && rt) {
    home_ = rt->anchoredPosition;
    haveHome_ = true;
  }
  phase_ = Phase::Out;
  startTime_ = runtime().time();
  // Without a duration the panel is already inactive when this call returns, with no update
  // needed.
  if (fadeOutTime <= 0) finish();
}

void UIAnimation::onUpdate() {
  if (phase_ == Phase::Idle) return;
  double duration = phase_ == Phase::In ? moveInTime : fadeOutTime;
  // Progress comes from the clock and not from counted frames, so late frames do not lengthen the
  // animation. A duration of zero or less counts as complete.
  float t = duration > 0 ? float((runtime().time() - startTime_) / duration) : 1.0f;
  if (t >= 1.0f) {
    finish();
    return;
  }
  apply(t);
}

double UIAnimation::restsUntil() const {
  return animating() ? 0 : restsForGood;
}

// Sets offset and opacity for progress t from 0 to 1. At t = 0.5 eased is 1 - 0.5 * 0.5 = 0.75, so
// a panel coming from 200 units away has 50 left and, with fade on, opacity 0.75.
void UIAnimation::apply(float t) {
  auto* rt = rectTransform();
  // Ease out: fast at first, settling at the end.
  float eased = 1 - (1 - t) * (1 - t);
  if (phase_ == Phase::In) {
    if (rt) rt->anchoredPosition = home_ + moveInFrom * (1 - eased);
    alpha_ = fade ? eased : 1;
  } else if (phase_ == Phase::Out) {
    if (rt) rt->anchoredPosition = home_ + moveOutTo * eased;
    alpha_ = fade ? 1 - eased : 1;
  }
}

// Position and opacity are restored after a move-out too, so the panel is in place and opaque when
// it is next activated.
void UIAnimation::finish() {
  auto* rt = rectTransform();
  if (rt && haveHome_) rt->anchoredPosition = home_;
  alpha_ = 1;
  // Must come before the phase is cleared, because Out is what tells a move-out from a move-in.
  if (phase_ == Phase::Out) object().setActive(false);
  phase_ = Phase::Idle;
}

void UIAnimation::describe(ComponentTable<UIAnimation>& t) {
  t.field("moveInFrom", &UIAnimation::moveInFrom)
      .field("moveOutTo", &UIAnimation::moveOutTo)
      .field("moveInTime", &UIAnimation::moveInTime)
      .field("fadeOutTime", &UIAnimation::fadeOutTime)
      .field("fade", &UIAnimation::fade)
      .op("moveIn", &UIAnimation::moveIn)
      .op("moveOut", &UIAnimation::moveOut);
}

// Multiplies the opacities of the object itself and its ancestors: a panel at 0.5 inside another
// at 0.5 gives 0.25.
float uiAlpha(const Object& object) {
  float alpha = 1;
  for (const Object* o = &object; o; o = o->parent())
    if (auto* a = o->getComponent<UIAnimation>()) alpha *= a->alpha();
  return alpha;
}

// ---- Spinner --------------------------------------------------------------------------

double Spinner::stepSeconds() const {
  // The lower bounds keep the divisor positive for zero or negative settings. The defaults give
  // 0.8 * 24 = 19.2 steps a second, about 0.052 seconds each.
  return 1.0 / (std::max(turnsPerSecond, 0.01f) * std::max(stepsPerTurn, 1));
}

void Spinner::onUpdate() {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return;
  int steps = std::max(stepsPerTurn, 1);
  // The step is derived from absolute time, so missed updates skip steps without slowing the turn.
  // At time 1.0 the defaults give step 19 and an angle of -285 degrees.
  auto step = static_cast<long long>(std::floor(runtime().time() / stepSeconds()));
  rt->rotation = -360.0f * float(step % steps) / float(steps);  // clockwise
}

// The time of the next step boundary, using the same step length as onUpdate so that the wake-up
// meets a new step. At time 1.0 the defaults give 20 / 19.2, about 1.042.
double Spinner::restsUntil() const {
  double step = stepSeconds();
  return (std::floor(runtime().time() / step) + 1) * step;
}

void Spinner::describe(ComponentTable<Spinner>& t) {
  t.field("turnsPerSecond", &Spinner::turnsPerSecond).field("stepsPerTurn", &Spinner::stepsPerTurn);
}

void registerUiComponents(ComponentRegistry& r) {
  r.add<RectTransform>("RectTransform", &RectTransform::describe);
  r.add<Canvas>("Canvas", &Canvas::describe);
  r.add<Image>("Image", &Image::describe);
  r.add<RawImage>("RawImage", &RawImage::describe);
  r.add<Text>("Text", &Text::describe);
  r.add<Button>("Button", &Button::describe);
  r.add<Slider>("Slider", &Slider::describe);
  r.add<InputField>("InputField", &InputField::describe);
  r.add<ScrollRect>("ScrollRect", &ScrollRect::describe);
  r.add<UIAnimation>("UIAnimation", &UIAnimation::describe);
  r.add<Spinner>("Spinner", &Spinner::describe);
}

}  // namespace rehearse
