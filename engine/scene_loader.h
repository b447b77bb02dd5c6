#pragma once
// Builds objects from a scene file:
//
//   { "objects": [
//       { "name": "EventSystem", "active": true,
//         "components": [ { "type": "HomeEvents", "panelLoading": "Canvas/panelLoading" } ],
//         "children": [ ... ] } ] }
//
// Objects and components are made first and fields set afterwards, so a field may refer to
// an object that comes later in the file. Any unknown component type, field, object path or
// operation fails the whole load with a message naming the file, the object and the name.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rehearse {

class Component;
class Object;
class Runtime;
class Scene;

class SceneLoader {
 public:
  explicit SceneLoader(Runtime& runtime) : runtime_(runtime) {}

  // Builds the scene's objects. Returns an error message, or empty on success; on failure
  // the scene is left empty.
  std::string build(Scene& scene, const nlohmann::json& document, const std::string& file);

  // A copy of a scene object from its description, under parent (or as a root of the
  // template's scene). Returns the copy, or null with the error in `error`.
  Object* copy(const Object& templateObject, Object* parent, std::string& error);

  // For the build of one file: what only the loader may set.
  static void setOrigin(Object& object, std::shared_ptr<const nlohmann::json> description, const std::string& file);
  static void setTypeName(Component& component, const std::string& name);

 private:
  Runtime& runtime_;
};

}  // namespace rehearse
