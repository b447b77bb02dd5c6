#pragma once
// An object of a scene: a name, a parent, children, an active flag and components. It is
// "open" when it and all its parents are active (activeInHierarchy).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rehearse {

class Component;
class Runtime;
class Scene;
struct SceneFiles;

class Object {
 public:
  Object(std::string name, Scene& scene, Object* parent);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  const std::string& name() const { return name_; }
  Object* parent() const { return parent_; }
  Scene& scene() const { return *scene_; }
  Runtime& runtime() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Takes effect at once: components below that open or close by it hear onEnable or
  // onDisable inside the call.
  void setActive(bool active);

  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Object* child(std::string_view name) const;
  // A path of child names below this object, "a/b/c".
  Object* find(std::string_view path) const;
  // From the scene root: "Canvas/panelSignIn/buttonSignIn".
  std::string path() const;
  bool isDescendantOf(const Object& ancestor) const;

  Object& createChild(std::string name);

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    attach(std::move(component));
    return ref;
  }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Marked objects are removed at the end of the frame (Runtime::destroy).
  bool markedForDestruction() const { return marked_; }
  // This object or one of its parents is marked.
  bool markedInHierarchy() const;

  // The scene-file description this object was made from (null for objects made in code)
  // and the file that holds it: the scene file or a file it includes, by path from the scene
  // folder. instantiate copies a template from it.
  const nlohmann::json* description() const { return description_; }
  const std::string& sourceFile() const { return sourceFile_; }

 private:
  friend class Runtime;
  friend class Scene;
  friend class SceneLoader;
  void attach(std::unique_ptr<Component> component);
  void syncOpenBelow();

  std::string name_;
  Scene* scene_;
  Object* parent_;
  bool active_ = true;
  bool marked_ = false;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Every file of the scene load; it keeps description_ alive.
  std::shared_ptr<const SceneFiles> files_;
  const nlohmann::json* description_ = nullptr;
  std::string sourceFile_;
};

template <class T>
T* Object::getComponentInChildren() const {
  if (auto* t = getComponent<T>()) return t;
  for (auto& c : children_)
    if (auto* t = c->getComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace rehearse
