/*
 * Keeps the object tree of a scene and finds objects in it by path. An object owns its children
 * and components, and the parent pointer is only a link back. Questions about the active and
 * marked flags walk up the parents on each call, while setActive passes a change down the subtree.
 * attach enrolls a component with the runtime and the destructor withdraws it, so a serial lookup
 * does not return a destroyed component.
 */
#include "engine/object.h"

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace rehearse {

Object::Object(std::string name, Scene& scene, Object* parent)
    : name_(std::move(name)), scene_(&scene), parent_(parent) {}

Object::~Object() {
  // Children go first so that a component's destructor never sees a half-gone subtree.
  children_.clear();
  // Withdrawing reads the component's serial, so it must come before the components are freed.
  for (auto& c : components_) runtime().withdraw(*c);
  components_.clear();
}

Runtime& Object::runtime() const { return scene_->runtime(); }

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

bool Object::markedInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->marked_) return true;
  return false;
}

void Object::syncOpenBelow() {
  for (auto& c : components_) c->syncOpen();
  for (auto& child : children_) child->syncOpenBelow();
}

void Object::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  syncOpenBelow();
}

Object* Object::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Object* Object::find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty() && at) {
    auto slash = path.find('/');
    at = at->child(path.substr(0, slash));
    // For "a/b" the first round finds a and leaves "b", the second finds b and leaves nothing. An
    // empty path gives the object itself.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool Object::isDescendantOf(const Object& ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

Object& Object::createChild(std::string name) {
  children_.push_back(std::make_unique<Object>(std::move(name), *scene_, this));
  return *children_.back();
}

void Object::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  component->serial_ = runtime().enroll(*component);
  components_.push_back(std::move(component));
}

Object& Scene::createRoot(std::string name) {
  roots_.push_back(std::make_unique<Object>(std::move(name), *this, nullptr));
  return *roots_.back();
}

Object* Scene::find(std::string_view path) const {
  auto slash = path.find('/');
  auto rootName = path.substr(0, slash);
  for (auto& root : roots_) {
    if (root->name() != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    // Roots may share a name: when the rest of the path is not below this one, the next root of
    // that name is tried.
    if (Object* found = root->find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace rehearse
