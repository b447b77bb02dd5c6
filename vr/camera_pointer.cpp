/*
 * Casts a ray along the view each frame, tells objects when the gaze comes, goes or clicks, and
 * shapes the cursor to match. The target is held as a collider serial and looked up at each use,
 * so one that has gone reads as none. Order matters within an update: the gaze sets the cursor's
 * place and hit flag, and the size, reticle and fill follow from them.
 */
#include "vr/camera_pointer.h"

#include <algorithm>
#include <cstdio>

#include "engine/log.h"
#include "engine/messages.h"
#include "engine/nodes3d.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "platform/xr.h"

namespace rehearse {

Object* CameraPointer::gazedAtObject() const {
  Component* collider = runtime().componentBySerial(gazedCollider_);
  return collider && !collider->object().markedInHierarchy() ? &collider->object() : nullptr;
}

void CameraPointer::onStart() {
  if (auto* t = cursor ? cursor->getComponent<Transform>() : nullptr) cursorOriginalScale = t->localScale.x;
  if (auto* t = fill ? fill->getComponent<Transform>() : nullptr) fillScale_ = t->localScale.x;
}

void CameraPointer::onUpdate() {
  auto* view = getComponent<Transform>();
  if (!view) return;
  auto hit = raycast(runtime(), view->position(), view->forward(), _maxDistance);
  Object* gazed = gazedAtObject();
  if (!hit) {
    // Runs on every frame without a hit, but the exit message goes out once, since the serial is 0
    // from then on.
    gazeAt(nullptr, 0, _maxDistance);
  } else if (hit->object != gazed) {
    gazeAt(hit->object, hit->collider, hit->distance);
  }
  sizeCursor();
  showRest();
  // Read again because gazeAt may have changed the target: a trigger pulled in the frame the gaze
  // arrives clicks the new object, after its enter message.
  gazed = gazedAtObject();
  if (gazed && runtime().platform().xr->triggerPressed()) sendMessage(*gazed, "OnPointerClick");
}

// The previous object hears of the change before the next one.
void CameraPointer::gazeAt(Object* object, std::uint64_t collider, float distance) {
  if (Object* previous = gazedAtObject()) sendMessage(*previous, "OnPointerExit");
  gazedCollider_ = collider;
  if (object) sendMessage(*object, "OnPointerEnter");
  placeCursor(distance);
  hittingObject = object != nullptr;
}

void CameraPointer::placeCursor(float distance) {
  auto* t = cursor ? cursor->getComponent<Transform>() : nullptr;
  if (!t) return;
  t->localPosition = {0, 0, distance};
  Vec3 at = t->position();
  char line[96];
  std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", at.x, at.y, at.z);
  log::info(line);
}

void CameraPointer::sizeCursor() {
  auto* t = cursor ? cursor->getComponent<Transform>() : nullptr;
  if (!t) return;
  if (!hittingObject) {
    t->localScale = {cursorOriginalScale, cursorOriginalScale, cursorOriginalScale};
    return;
  }
  // Growth is 1% a frame, so it depends on the frame rate: 69 steps reach about 1.99 times the
  // original, and the next would pass 2.
  float s = t->localScale.x * 1.01f;
  if (s <= 2 * cursorOriginalScale) t->localScale = {s, s, s};
}

void CameraPointer::showRest() {
  auto* at = cursor ? cursor->getComponent<Transform>() : nullptr;
  if (!at) return;
  if (auto* t = reticle ? reticle->getComponent<Transform>() : nullptr) {
    float k = at->localPosition.z / _maxDistance;
    t->localScale = {k, k, k};
  }
  auto* t = fill ? fill->getComponent<Transform>() : nullptr;
  if (!t || cursorOriginalScale <= 0) return;
  // A cursor grown to 1.5 times gives 0.5, so the fill stands at half its own scale.
  float rest = std::clamp(at->localScale.x / cursorOriginalScale - 1, 0.0f, 1.0f);
  t->localScale = {rest * fillScale_, rest * fillScale_, 1};
  fill->setActive(rest > 0);
}

void CameraPointer::describe(ComponentTable<CameraPointer>& t) {
  t.field("cursor", &CameraPointer::cursor)
      .optionalField("reticle", &CameraPointer::reticle)
      .optionalField("fill", &CameraPointer::fill);
}

}  // namespace rehearse
