#pragma once
// Builds objects from a scene file:
//
//   { "objects": [
//       { "name": "EventSystem", "active": true,
//         "components": [ { "type": "HomeEvents", "panelLoading": "Canvas/panelLoading" } ],
//         "children": [ ... ] } ] }
//
// An entry of "objects" or "children" may instead be { "include": "HomeScene/signin.json" }:
// a file of the scene folder (the path is relative to it and may not leave it) that holds one
// object description, made as if it stood there; it may include further files. References
// and bindings in every file name objects by path from the scene root.
//
// Objects and components are made first and fields set afterwards, so a field may refer to
// an object that comes later in the file or in another file. Any unknown component type,
// field, object path or operation, and any include that is missing, malformed, outside the
// scene folder or part of a cycle, fails the whole load with a message naming the file, the
// object and the name.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rehearse {

class Component;
class Object;
class Runtime;
class Scene;
struct SceneFiles;

class SceneLoader {
 public:
  explicit SceneLoader(Runtime& runtime) : runtime_(runtime) {}

  // Reads `file` (a path from the runtime's scene folder) and every file it includes, and
  // builds the scene's objects. Returns an error message, or empty on success; on failure
  // the scene is left empty.
  std::string load(Scene& scene, const std::string& file);

  // A copy of a scene object from its description, under parent (or as a root of the
  // template's scene). Included files come from the template's own load, never from disk
  // again. Returns the copy, or null with the error in `error`.
  Object* copy(const Object& templateObject, Object* parent, std::string& error);

  // For a build: what only the loader may set.
  static void setOrigin(Object& object, std::shared_ptr<const SceneFiles> files, const nlohmann::json& description,
                        const std::string& file);
  static void setTypeName(Component& component, const std::string& name);

 private:
  Runtime& runtime_;
};

}  // namespace rehearse
