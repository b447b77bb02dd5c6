#pragma once
// Component types known to scene files. Each component class declares, in one table beside
// it, the fields a scene may set and the operations a control may be bound to:
//
//   void HomeEvents::describe(ComponentTable<HomeEvents>& t) {
//     t.field("panelLoading", &HomeEvents::panelLoading)
//      .op("goSignIn", &HomeEvents::goSignIn);
//   }
//   registry.add<HomeEvents>("HomeEvents", &HomeEvents::describe);
//
// Fields are set from JSON values; object and component references are paths from the scene
// root ("Canvas/panelSignIn"); bindings read "path/Component.operation(argument)".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/design_tokens.h"
#include "platform/geometry.h"

namespace rehearse {

class Resources;

using OpArg = std::variant<std::monostate, int, double, std::string, bool>;

enum class ArgKind { None, Int, Float, String, Bool };

struct OpInfo {
  std::string name;
  ArgKind kind = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

// A control's binding to an operation of a component. It names its target by serial, so a
// binding whose target has gone is simply not invoked.
struct Binding {
  std::uint64_t target = 0;
  const OpInfo* op = nullptr;
  OpArg arg;
  std::string text;  // as written in the scene, for messages
};

// A binding whose argument comes from the event that raises it (a recognised text): the
// scene names the operation without one, "Listener/InterpretingEvents.OnResult", and the
// loader checks that the operation takes what the event gives.
template <ArgKind Kind>
struct EventBinding {
  Binding binding;
};

// Resolves the references of one scene file while its fields are being set.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Empty error means found.
  virtual Object* object(std::string_view path, std::string& error) = 0;
  virtual Binding binding(std::string_view text, std::string& error) = 0;
  // An operation named without an argument, taking `kind` (None: any operation without one).
  virtual Binding eventBinding(std::string_view text, ArgKind kind, std::string& error) = 0;
  // What resource paths resolve against; null on a platform without resources.
  virtual Resources* resources() = 0;
};

template <class T>
struct FieldCodec;  // static std::string read(const nlohmann::json&, FieldContext&, T&)

struct FieldInfo {
  std::string name;
  std::function<std::string(Component&, const nlohmann::json&, FieldContext&)> set;
};

struct ComponentInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, FieldInfo, std::less<>> fields;
  std::map<std::string, OpInfo, std::less<>> ops;
};

template <class C>
class ComponentTable {
 public:
  explicit ComponentTable(ComponentInfo& info) : info_(&info) {}

  template <class T>
  ComponentTable& field(std::string name, T C::*member) {
    info_->fields[name] = FieldInfo{
        name, [member](Component& c, const nlohmann::json& value, FieldContext& ctx) {
          return FieldCodec<T>::read(value, ctx, static_cast<C&>(c).*member);
        }};
    return *this;
  }

  ComponentTable& op(std::string name, void (C::*fn)()) {
    return add(name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); });
  }
  ComponentTable& op(std::string name, void (C::*fn)(int)) {
    return add(name, ArgKind::Int,
               [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<int>(a)); });
  }
  ComponentTable& op(std::string name, void (C::*fn)(float)) {
    return add(name, ArgKind::Float, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(static_cast<float>(std::get<double>(a)));
    });
  }
  ComponentTable& op(std::string name, void (C::*fn)(bool)) {
    return add(name, ArgKind::Bool,
               [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<bool>(a)); });
  }
  ComponentTable& op(std::string name, void (C::*fn)(const std::string&)) {
    return add(name, ArgKind::String, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::get<std::string>(a));
    });
  }
  ComponentTable& op(std::string name, void (C::*fn)(std::string)) {
    return add(name, ArgKind::String, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::get<std::string>(a));
    });
  }

 private:
  ComponentTable& add(std::string& name, ArgKind kind, std::function<void(Component&, const OpArg&)> call) {
    info_->ops[name] = OpInfo{name, kind, std::move(call)};
    return *this;
  }
  ComponentInfo* info_;
};

class ComponentRegistry {
 public:
  // Registers the engine's own components (UI and 3D nodes).
  ComponentRegistry();

  template <class C>
  ComponentTable<C> add(std::string name, void (*describe)(ComponentTable<C>&) = nullptr) {
    auto info = std::make_unique<ComponentInfo>();
    info->name = name;
    info->create = [] { return std::make_unique<C>(); };
    ComponentTable<C> table(*info);
    if (describe) describe(table);
    auto& slot = types_[name];
    slot = std::move(info);
    return ComponentTable<C>(*slot);
  }

  const ComponentInfo* find(std::string_view name) const;

 private:
  std::map<std::string, std::unique_ptr<ComponentInfo>, std::less<>> types_;
};

// ---- field codecs ---------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static std::string read(const nlohmann::json& v, FieldContext&, bool& out) {
    if (!v.is_boolean()) return "expected true or false";
    out = v.get<bool>();
    return {};
  }
};

template <>
struct FieldCodec<int> {
  static std::string read(const nlohmann::json& v, FieldContext&, int& out) {
    if (!v.is_number_integer()) return "expected an integer";
    out = v.get<int>();
    return {};
  }
};

// A number may name a size token ("type.body", "space.m", "radius.s").
template <>
struct FieldCodec<float> {
  static std::string read(const nlohmann::json& v, FieldContext&, float& out) {
    if (v.is_string()) {
      auto size = design::shipped().size(v.get<std::string>());
      if (!size) return "no size token " + v.get<std::string>();
      out = *size;
      return {};
    }
    if (!v.is_number()) return "expected a number or a size token";
    out = v.get<float>();
    return {};
  }
};

template <>
struct FieldCodec<double> {
  static std::string read(const nlohmann::json& v, FieldContext&, double& out) {
    if (!v.is_number()) return "expected a number";
    out = v.get<double>();
    return {};
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string read(const nlohmann::json& v, FieldContext&, std::string& out) {
    if (!v.is_string()) return "expected a text";
    out = v.get<std::string>();
    return {};
  }
};

template <>
struct FieldCodec<Vec2> {
  static std::string read(const nlohmann::json& v, FieldContext&, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      return "expected [x, y]";
    out = {v[0].get<float>(), v[1].get<float>()};
    return {};
  }
};

template <>
struct FieldCodec<Vec3> {
  static std::string read(const nlohmann::json& v, FieldContext&, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return "expected [x, y, z]";
    for (auto& e : v)
      if (!e.is_number()) return "expected [x, y, z]";
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return {};
  }
};

// A colour is [r, g, b], [r, g, b, a] or the name of a colour token ("colour.text").
template <>
struct FieldCodec<Color> {
  static std::string read(const nlohmann::json& v, FieldContext&, Color& out) {
    if (v.is_string()) {
      auto colour = design::shipped().colour(v.get<std::string>());
      if (!colour) return "no colour token " + v.get<std::string>();
      out = *colour;
      return {};
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return "expected [r, g, b], [r, g, b, a] or a colour token";
    for (auto& e : v)
      if (!e.is_number()) return "expected [r, g, b], [r, g, b, a] or a colour token";
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    return {};
  }
};

template <>
struct FieldCodec<Object*> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, Object*& out) {
    if (v.is_null()) {
      out = nullptr;
      return {};
    }
    if (!v.is_string()) return "expected an object path";
    std::string error;
    out = ctx.object(v.get<std::string>(), error);
    return error;
  }
};

// A reference to a component: the path of its object; the component of the field's type
// on that object.
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<T*> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, T*& out) {
    if (v.is_null()) {
      out = nullptr;
      return {};
    }
    if (!v.is_string()) return "expected an object path";
    std::string error;
    Object* object = ctx.object(v.get<std::string>(), error);
    if (!object) return error;
    out = object->getComponent<T>();
    if (!out) return "object " + v.get<std::string>() + " has no component of the field's type";
    return {};
  }
};

template <>
struct FieldCodec<Binding> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, Binding& out) {
    if (!v.is_string()) return "expected a binding \"path/Component.operation(argument)\"";
    std::string error;
    out = ctx.binding(v.get<std::string>(), error);
    return error;
  }
};

template <ArgKind Kind>
struct FieldCodec<EventBinding<Kind>> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, EventBinding<Kind>& out) {
    if (!v.is_string()) return "expected a binding \"path/Component.operation\"";
    std::string error;
    out.binding = ctx.eventBinding(v.get<std::string>(), Kind, error);
    return error;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string read(const nlohmann::json& v, FieldContext& ctx, std::vector<T>& out) {
    if (!v.is_array()) {
      // A single value where a list is expected is a list of one: `"onClick": "..."`.
      T one{};
      std::string error = FieldCodec<T>::read(v, ctx, one);
      if (error.empty()) out = {std::move(one)};
      return error;
    }
    std::vector<T> values;
    for (auto& e : v) {
      T one{};
      if (auto error = FieldCodec<T>::read(e, ctx, one); !error.empty()) return error;
      values.push_back(std::move(one));
    }
    out = std::move(values);
    return {};
  }
};

}  // namespace rehearse
