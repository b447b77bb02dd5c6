#include "engine/scene_loader.h"

#include <charconv>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace rehearse {
namespace {

using nlohmann::json;

struct PendingFields {
  Component* component;
  const ComponentInfo* info;
  const json* description;
  Object* object;
};

// One build: the objects made so far and how references resolve.
class Build : public FieldContext {
 public:
  Build(Runtime& runtime, Scene& scene, std::string file) : runtime_(runtime), scene_(scene), file_(std::move(file)) {}

  // For a template copy: references into the template go to the copy.
  void mapTemplate(const Object* from, Object* to) {
    templateFrom_ = from;
    templateTo_ = to;
  }

  std::string makeObject(const std::shared_ptr<const json>& root, const json& d, Object* parent, Object*& made) {
    if (!d.is_object() || !d.contains("name") || !d["name"].is_string())
      return where(parent ? parent->path() + "/?" : "?") + "an object needs a \"name\"";
    std::string name = d["name"].get<std::string>();
    Object& object = parent ? parent->createChild(name) : scene_.createRoot(name);
    made = &object;
    SceneLoader::setOrigin(object, std::shared_ptr<const json>(root, &d), file_);
    if (auto it = d.find("active"); it != d.end()) {
      if (!it->is_boolean()) return where(object.path()) + "\"active\" must be true or false";
      object.setActive(it->get<bool>());
    }
    if (auto it = d.find("components"); it != d.end()) {
      if (!it->is_array()) return where(object.path()) + "\"components\" must be a list";
      for (const json& c : *it) {
        if (auto error = makeComponent(c, object); !error.empty()) return error;
      }
    }
    if (auto it = d.find("children"); it != d.end()) {
      if (!it->is_array()) return where(object.path()) + "\"children\" must be a list";
      for (const json& child : *it) {
        Object* ignored = nullptr;
        if (auto error = makeObject(root, child, &object, ignored); !error.empty()) return error;
      }
    }
    for (auto& [key, value] : d.items()) {
      if (key != "name" && key != "active" && key != "components" && key != "children")
        return where(object.path()) + "unknown key " + key;
    }
    return {};
  }

  std::string setFields() {
    for (const PendingFields& p : pending_) {
      current_ = p.object;
      for (auto& [key, value] : p.description->items()) {
        if (key == "type") continue;
        auto field = p.info->fields.find(key);
        if (field == p.info->fields.end()) return where(p.object->path()) + "unknown field " + key;
        if (auto error = field->second.set(*p.component, value, *this); !error.empty())
          return where(p.object->path()) + p.info->name + "." + key + ": " + error;
      }
    }
    return {};
  }

  Object* object(std::string_view path, std::string& error) override {
    Object* found = scene_.find(path);
    if (!found) {
      error = "unknown object " + std::string(path);
      return nullptr;
    }
    return mapped(found);
  }

  Binding binding(std::string_view text, std::string& error) override {
    std::string_view argText;
    bool hasArgument = false;
    Binding b = resolve(text, argText, hasArgument, error);
    if (error.empty() && !parseArgument(argText, b.op->kind, b.arg))
      error = "binding " + b.text + ": the argument does not fit operation " + b.op->name;
    return b;
  }

  Binding eventBinding(std::string_view text, ArgKind kind, std::string& error) override {
    std::string_view argText;
    bool hasArgument = false;
    Binding b = resolve(text, argText, hasArgument, error);
    if (!error.empty()) return b;
    if (hasArgument && !argText.empty())
      error = "binding " + b.text + ": the event gives the argument; write the operation without one";
    else if (b.op->kind != ArgKind::None && b.op->kind != kind)
      error = "binding " + b.text + ": operation " + b.op->name + " does not take what the event gives";
    return b;
  }

 private:
  // "path/Component.operation(argument)": the target component and operation; the argument
  // text is left to the caller.
  Binding resolve(std::string_view text, std::string_view& argText, bool& hasArgument, std::string& error) {
    Binding b;
    b.text = std::string(text);
    // The argument may hold slashes and dots of its own ("slides/demo1.png").
    auto slash = text.substr(0, text.find('(')).rfind('/');
    auto dot = text.find('.', slash == std::string_view::npos ? 0 : slash + 1);
    if (slash == std::string_view::npos || dot == std::string_view::npos) {
      error = "binding " + b.text + " is not \"path/Component.operation(argument)\"";
      return b;
    }
    Object* target = object(text.substr(0, slash), error);
    if (!target) return b;
    std::string_view typeName = text.substr(slash + 1, dot - slash - 1);
    std::string_view call = text.substr(dot + 1);
    auto open = call.find('(');
    std::string_view opName = call.substr(0, open);
    hasArgument = open != std::string_view::npos;
    if (hasArgument) {
      if (call.back() != ')') {
        error = "binding " + b.text + " lacks its closing parenthesis";
        return b;
      }
      argText = call.substr(open + 1, call.size() - open - 2);
    }
    Component* component = nullptr;
    for (auto& c : target->components())
      if (c->typeName() == typeName) component = c.get();
    if (!component) {
      error = "unknown component " + std::string(typeName) + " on " + target->path();
      return b;
    }
    const ComponentInfo* info = runtime_.registry().find(typeName);
    auto op = info->ops.find(opName);
    if (op == info->ops.end()) {
      error = "unknown operation " + std::string(opName) + " of " + std::string(typeName);
      return b;
    }
    b.target = component->serial();
    b.op = &op->second;
    return b;
  }

  std::string makeComponent(const json& c, Object& object) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return where(object.path()) + "a component needs a \"type\"";
    std::string type = c["type"].get<std::string>();
    const ComponentInfo* info = runtime_.registry().find(type);
    if (!info) return where(object.path()) + "unknown component " + type;
    auto component = info->create();
    SceneLoader::setTypeName(*component, info->name);
    Component& ref = object.addComponent(std::move(component));
    pending_.push_back({&ref, info, &c, &object});
    return {};
  }

  Object* mapped(Object* found) const {
    if (!templateFrom_ || !(found == templateFrom_ || found->isDescendantOf(*templateFrom_))) return found;
    std::vector<const std::string*> names;
    for (const Object* o = found; o != templateFrom_; o = o->parent()) names.push_back(&o->name());
    Object* at = templateTo_;
    for (auto it = names.rbegin(); it != names.rend() && at; ++it) at = at->child(**it);
    return at;
  }

  static bool parseArgument(std::string_view text, ArgKind kind, OpArg& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    switch (kind) {
      case ArgKind::None:
        return text.empty();
      case ArgKind::Bool:
        if (text == "true" || text == "false") {
          out = text == "true";
          return true;
        }
        return false;
      case ArgKind::String:
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
          out = std::string(text.substr(1, text.size() - 2));
          return true;
        }
        return false;
      case ArgKind::Int: {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
        out = value;
        return true;
      }
      case ArgKind::Float: {
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
        out = value;
        return true;
      }
    }
    return false;
  }

  std::string where(const std::string& objectPath) const {
    return "scene " + file_ + ", object " + objectPath + ": ";
  }

  Runtime& runtime_;
  Scene& scene_;
  std::string file_;
  std::vector<PendingFields> pending_;
  Object* current_ = nullptr;
  const Object* templateFrom_ = nullptr;
  Object* templateTo_ = nullptr;
};

}  // namespace

void SceneLoader::setOrigin(Object& object, std::shared_ptr<const json> description, const std::string& file) {
  object.description_ = std::move(description);
  object.sourceFile_ = file;
}

void SceneLoader::setTypeName(Component& component, const std::string& name) { component.typeName_ = name; }

std::string SceneLoader::build(Scene& scene, const json& document, const std::string& file) {
  auto root = std::make_shared<const json>(document);
  Build build(runtime_, scene, file);
  const json& d = *root;
  std::string error;
  if (!d.is_object() || !d.contains("objects") || !d["objects"].is_array()) {
    error = "scene " + file + ": expected an object with a list \"objects\"";
  } else {
    for (const json& o : d["objects"]) {
      Object* ignored = nullptr;
      if (error = build.makeObject(root, o, nullptr, ignored); !error.empty()) break;
    }
    if (error.empty()) error = build.setFields();
  }
  if (!error.empty()) scene.roots_.clear();
  return error;
}

Object* SceneLoader::copy(const Object& templateObject, Object* parent, std::string& error) {
  if (!templateObject.description()) {
    error = "object " + templateObject.path() + " was not made from a scene file and cannot be copied";
    return nullptr;
  }
  Scene& scene = parent ? parent->scene() : templateObject.scene();
  Build build(runtime_, scene, templateObject.sourceFile());
  Object* made = nullptr;
  // The description keeps its whole scene document alive; aliasing into it is safe.
  const auto& description = templateObject.description();
  error = build.makeObject(description, *description, parent, made);
  if (error.empty() && made) {
    build.mapTemplate(&templateObject, made);
    error = build.setFields();
  }
  if (!error.empty() && made) {
    runtime_.destroy(*made);
    return nullptr;
  }
  return made;
}

}  // namespace rehearse
