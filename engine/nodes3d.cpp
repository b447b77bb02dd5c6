#include "engine/nodes3d.h"

namespace rehearse {

void Transform::describe(ComponentTable<Transform>& t) {
  t.field("position", &Transform::position).field("rotation", &Transform::rotation).field("scale", &Transform::scale);
}

void Camera::describe(ComponentTable<Camera>& t) { t.field("fieldOfView", &Camera::fieldOfView); }

void Skybox::describe(ComponentTable<Skybox>& t) { t.field("material", &Skybox::material); }

void register3dComponents(ComponentRegistry& r) {
  r.add<Transform>("Transform", &Transform::describe);
  r.add<Camera>("Camera", &Camera::describe);
  r.add<Skybox>("Skybox", &Skybox::describe);
}

}  // namespace rehearse
