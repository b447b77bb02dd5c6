#pragma once
// A scene: a named tree of objects loaded from a scene file. Several scenes may be open at
// once (one replaced by name, others loaded additively over it).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace rehearse {

class Runtime;

class Scene {
 public:
  Scene(std::string name, Runtime& runtime) : name_(std::move(name)), runtime_(&runtime) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Runtime& runtime() const { return *runtime_; }

  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  Object& createRoot(std::string name);
  // "Canvas/panelSignIn": the first name is a root object of this scene.
  Object* find(std::string_view path) const;

 private:
  friend class Runtime;
  friend class SceneLoader;
  std::string name_;
  Runtime* runtime_;
  std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace rehearse
