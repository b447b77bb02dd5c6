/*
 * Turns parsed JSON descriptions into live objects in two passes that share one Build. The first
 * creates the tree depth first through makeEntry() and makeObject() and queues a PendingFields
 * entry for each component. The second, setFields(), works through that queue, when every object
 * of the description already exists and can be looked up by path. Errors travel back as strings,
 * an empty one meaning success, and the first one stops the build: load() then clears the scene
 * and copy() destroys the partial copy. Objects keep a pointer into their JSON and share ownership
 * of it, so copy() can build from it later.
 */
#include "engine/scene_loader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace rehearse {

using nlohmann::json;

// The files of one scene load, parsed, by path from the scene folder: the scene file and
// every file it includes. Every object made from them holds this, so a template copy finds
// the descriptions of included files without reading them again. A map keeps each document
// in place while more are read.
struct SceneFiles {
  std::map<std::string, json, std::less<>> documents;
};

namespace {

// A component whose fields are still to be set. The description points into SceneFiles::documents,
// so an entry is usable only while the Build holds those files.
struct PendingFields {
  Component* component;
  const ComponentInfo* info;
  const json* description;
  Object* object;
};

enum class Read { Ok, NotFound, NotJson };

Read readDocument(const std::filesystem::path& file, json& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Read::NotFound;
  std::ifstream in(file);
  if (!in) return Read::NotFound;
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  out = json::parse(in, nullptr, false);
  return out.is_discarded() ? Read::NotJson : Read::Ok;
}

// An include's path in one spelling ("a/./b.json" is "a/b.json"), so that a cycle is found
// however it is written; empty for a path that is not relative or could leave the folder.
std::string includeKey(const std::string& path) {
  std::filesystem::path p(path);
  // On Windows has_root_path() is also true for a drive without a root, as in "C:x.json", which
  // is_absolute() would let pass.
  if (path.empty() || p.has_root_path()) return {};
  // Checked before normalizing, so "a/../b.json" is refused too, although it would end inside the
  // folder.
  for (const auto& part : p)
    if (part == "..") return {};
  return p.lexically_normal().generic_string();
}

bool isObjectDescription(const json& d) { return d.is_object() && d.contains("name") && d["name"].is_string(); }

// One build: the objects made so far and how references resolve.
class Build : public FieldContext {
 public:
  // A load reads the files it includes as it meets them (`reading` is `files`); a copy finds
  // them among the files its template was loaded with (`reading` is null).
  Build(Runtime& runtime, Scene& scene, std::shared_ptr<const SceneFiles> files, SceneFiles* reading)
      : runtime_(runtime), scene_(scene), files_(std::move(files)), reading_(reading) {}

  // For a template copy: references into the template go to the copy.
  void mapTemplate(const Object* from, Object* to) {
    templateFrom_ = from;
    templateTo_ = to;
  }

  // The file whose objects are being made; an include of it again is a cycle.
  void enterFile(const std::string& file) { open_.push_back(file); }

  // An entry of "objects" or "children" in `file`: an object description or an include.
  std::string makeEntry(const json& d, const std::string& file, Object* parent) {
    if (d.is_object() && d.contains("include")) return makeInclude(d, file, parent);
    Object* ignored = nullptr;
    return makeObject(d, file, parent, ignored);
  }

  // Components come before children, so pending_ lists a parent's components ahead of its
  // children's. `made` is set as soon as the object exists and stays set when a later step fails;
  // copy() relies on that to destroy a half-built object.
  std::string makeObject(const json& d, const std::string& file, Object* parent, Object*& made) {
    if (!isObjectDescription(d))
      return where(file, parent ? parent->path() + "/?" : "?") + "an object needs a \"name\"";
    std::string name = d["name"].get<std::string>();
    Object& object = parent ? parent->createChild(name) : scene_.createRoot(name);
    made = &object;
    // Comes before the components, because makeComponent() and setFields() read the source file
    // back from the object for their messages.
    SceneLoader::setOrigin(object, files_, d, file);
    if (auto it = d.find("active"); it != d.end()) {
      if (!it->is_boolean()) return where(file, object.path()) + "\"active\" must be true or false";
      object.setActive(it->get<bool>());
    }
    if (auto it = d.find("components"); it != d.end()) {
      if (!it->is_array()) return where(file, object.path()) + "\"components\" must be a list";
      for (const json& c : *it) {
        if (auto error = makeComponent(c, object); !error.empty()) return error;
      }
    }
    if (auto it = d.find("children"); it != d.end()) {
      if (!it->is_array()) return where(file, object.path()) + "\"children\" must be a list";
      for (const json& child : *it) {
        if (auto error = makeEntry(child, file, &object); !error.empty()) return error;
      }
    }
    // A misspelt key fails the build instead of being ignored. So does "include" beside "name" at
    // the top of an included file, which does not pass through makeEntry().
    for (auto& [key, value] : d.items()) {
      if (key != "name" && key != "active" && key != "components" && key != "children")
        return where(file, object.path()) + "unknown key " + key;
    }
    return {};
  }

  // Sets what each description gives, in sorted key order, since nlohmann::json sorts object keys,
  // and not in the order of the file. Each setter gets this Build as the context that resolves
  // paths and bindings.
  std::string setFields() {
    for (const PendingFields& p : pending_) {
      auto at = [&p] { return where(p.object->sourceFile(), p.object->path()); };
      for (auto& [key, value] : p.description->items()) {
        if (key == "type") continue;
        auto field = p.info->fields.find(key);
        if (field == p.info->fields.end()) return at() + "unknown field " + key;
        if (auto error = field->second.set(*p.component, value, *this); !error.empty())
          return at() + p.info->name + "." + key + ": " + error;
      }
      // The loop above sees only the keys that were written, so a missing required field is found
      // by going through the type's own fields. A null value counts as missing.
      for (auto& [key, field] : p.info->fields) {
        if (!field.required) continue;
        auto value = p.description->find(key);
        if (value == p.description->end() || value->is_null())
          return at() + p.info->name + "." + key + ": not set; the component needs this reference";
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
    // `error` must come in empty: resolve() reports failure only through it, and b.op may be read
    // only after success.
    if (error.empty() && !parseArgument(argText, b.op->kind, b.arg))
      error = "binding " + b.text + ": the argument does not fit operation " + b.op->name;
    return b;
  }

  Binding eventBinding(std::string_view text, ArgKind kind, std::string& error) override {
    std::string_view argText;
    bool hasArgument = false;
    Binding b = resolve(text, argText, hasArgument, error);
    if (!error.empty()) return b;
    // Empty parentheses are accepted as no argument. An operation that takes nothing fits every
    // event; otherwise the kinds must match, so for a Bool event a Bool operation passes and an
    // Int one is refused.
    if (hasArgument && !argText.empty())
      error = "binding " + b.text + ": the event gives the argument; write the operation without one";
    else if (b.op->kind != ArgKind::None && b.op->kind != kind)
      error = "binding " + b.text + ": operation " + b.op->name + " does not take what the event gives";
    return b;
  }

  Resources* resources() override { return runtime_.platform().resources; }

 private:
  // { "include": "path" } in `file`, under parent: the included file's object description,
  // made as if it stood here.
  std::string makeInclude(const json& d, const std::string& file, Object* parent) {
    const std::string at = where(file, parent ? parent->path() : "(root)");
    const json& value = d["include"];
    if (d.size() != 1 || !value.is_string()) return at + "an include is { \"include\": \"path\" } alone";
    const std::string path = value.get<std::string>();
    const std::string key = includeKey(path);
    if (key.empty()) return at + "include " + path + ": not a relative path inside the scene folder";
    // open_ holds only the files on the way down to this entry, so one file may be included twice
    // side by side but not within itself. With main.json, a.json and b.json open, an include of
    // a.json reports "a.json -> b.json -> a.json"; main.json is left out because the walk starts
    // at the match.
    if (std::find(open_.begin(), open_.end(), key) != open_.end()) {
      std::string cycle;
      for (auto it = std::find(open_.begin(), open_.end(), key); it != open_.end(); ++it) cycle += *it + " -> ";
      return at + "include " + path + ": an include cycle (" + cycle + key + ")";
    }
    const json* included = nullptr;
    if (auto error = document(key, included); !error.empty()) return at + "include " + path + ": " + error;
    if (!isObjectDescription(*included))
      return at + "include " + path + ": not an object description (an object with a \"name\")";
    open_.push_back(key);
    Object* ignored = nullptr;
    auto error = makeObject(*included, key, parent, ignored);
    open_.pop_back();
    return error;
  }

  // The parsed document of a file of the scene folder, read at most once per load.
  std::string document(const std::string& key, const json*& out) {
    if (auto it = files_->documents.find(key); it != files_->documents.end()) {
      out = &it->second;
      return {};
    }
    if (!reading_) return "was not read with the template's scene";
    json document;
    switch (readDocument(runtime_.sceneFolder() / key, document)) {
      case Read::NotFound:
        return "no such file in the scene folder";
      case Read::NotJson:
        return "not valid JSON";
      case Read::Ok:
        break;
    }
    out = &reading_->documents.emplace(key, std::move(document)).first->second;
    return {};
  }

  // "path/Component.operation(argument)": the target component and operation; the argument
  // text is left to the caller.
  Binding resolve(std::string_view text, std::string_view& argText, bool& hasArgument, std::string& error) {
    Binding b;
    b.text = std::string(text);
    // The argument may hold slashes and dots of its own ("slides/demo1.png").
    auto slash = text.substr(0, text.find('(')).rfind('/');
    // Searched from the slash on, so object names may hold dots. In "a.b/Button.press(1)" the
    // slash is at 3 and the dot at 10: the type is the 10 - 3 - 1 = 6 characters "Button". In the
    // call "press(1)" the parenthesis is at 5, which leaves 8 - 5 - 2 = 1 character of argument.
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
    // If the object has several components of this type, the last one in its list is taken.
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
    // The target is kept as a serial number, not a pointer. The operation is a pointer into the
    // registry's ComponentInfo, so that entry must stay in place as long as the binding is used.
    b.target = component->serial();
    b.op = &op->second;
    return b;
  }

  std::string makeComponent(const json& c, Object& object) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return where(object.sourceFile(), object.path()) + "a component needs a \"type\"";
    std::string type = c["type"].get<std::string>();
    const ComponentInfo* info = runtime_.registry().find(type);
    if (!info) return where(object.sourceFile(), object.path()) + "unknown component " + type;
    auto component = info->create();
    SceneLoader::setTypeName(*component, info->name);
    Component& ref = object.addComponent(std::move(component));
    pending_.push_back({&ref, info, &c, &object});
    return {};
  }

  // Swaps an object inside the template for its counterpart in the copy and returns any other
  // unchanged. The names are gathered upwards and walked in reverse: for template "Canvas/row" and
  // found "Canvas/row/icon/label" they are "label", "icon", so the walk takes the copy's child
  // "icon" and then that one's child "label". For the template itself the list is empty and the
  // result is the copy's top object.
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
        // The size check keeps a lone quote from serving as both ends. The text between the quotes
        // is taken as written, without escapes.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
          out = std::string(text.substr(1, text.size() - 2));
          return true;
        }
        return false;
      case ArgKind::Int: {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Refuses trailing text ("12px" stops at the "p") and values outside int's range.
        // from_chars takes no leading plus, so "+5" fails as well.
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

  static std::string where(const std::string& file, const std::string& objectPath) {
    return "scene " + file + ", object " + objectPath + ": ";
  }

  Runtime& runtime_;
  Scene& scene_;
  std::shared_ptr<const SceneFiles> files_;
  SceneFiles* reading_;
  // The files whose objects are being made, the outermost first.
  std::vector<std::string> open_;
  std::vector<PendingFields> pending_;
  const Object* templateFrom_ = nullptr;
  Object* templateTo_ = nullptr;
};

}  // namespace

// `description` must lie inside `files`: the object keeps only its address, and sharing the files
// is what keeps that address valid.
void SceneLoader::setOrigin(Object& object, std::shared_ptr<const SceneFiles> files, const json& description,
                            const std::string& file) {
  object.files_ = std::move(files);
  object.description_ = &description;
  object.sourceFile_ = file;
}

void SceneLoader::setTypeName(Component& component, const std::string& name) { component.typeName_ = name; }

std::string SceneLoader::load(Scene& scene, const std::string& file) {
  auto files = std::make_shared<SceneFiles>();
  // This reference is held while the loop below walks the scene's list and includes add further
  // entries, so the container must not move its elements on insertion.
  json& d = files->documents[file];
  switch (readDocument(runtime_.sceneFolder() / file, d)) {
    case Read::NotFound:
      return "scene " + file + ": not found in " + runtime_.sceneFolder().string();
    case Read::NotJson:
      return "scene " + file + ": not valid JSON";
    case Read::Ok:
      break;
  }
  if (!d.is_object() || !d.contains("objects") || !d["objects"].is_array())
    return "scene " + file + ": expected an object with a list \"objects\"";
  Build build(runtime_, scene, files, files.get());
  build.enterFile(file);
  std::string error;
  for (const json& o : d["objects"]) {
    if (error = build.makeEntry(o, file, nullptr); !error.empty()) break;
  }
  if (error.empty()) error = build.setFields();
  if (!error.empty()) scene.roots_.clear();
  return error;
}

Object* SceneLoader::copy(const Object& templateObject, Object* parent, std::string& error) {
  if (!templateObject.description()) {
    error = "object " + templateObject.path() + " was not made from a scene file and cannot be copied";
    return nullptr;
  }
  Scene& scene = parent ? parent->scene() : templateObject.scene();
  Build build(runtime_, scene, templateObject.files_, nullptr);
  build.enterFile(templateObject.sourceFile());
  Object* made = nullptr;
  error = build.makeObject(*templateObject.description(), templateObject.sourceFile(), parent, made);
  if (error.empty() && made) {
    // The copy's top object is known only after the first pass, and the mapping must be in place
    // before setFields(), or references within the template would lead back to the template
    // instead of the copy.
    build.mapTemplate(&templateObject, made);
    error = build.setFields();
  }
  // When makeObject() fails before creating anything, `made` is still null and the return below
  // passes that on.
  if (!error.empty() && made) {
    runtime_.destroy(*made);
    return nullptr;
  }
  return made;
}

}  // namespace rehearse
