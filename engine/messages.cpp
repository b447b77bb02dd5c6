/*
 * Calls operations by name on an object's components, finding them through the component registry.
 * Both entry points go through deliver, which first collects the serials of the matching
 * components and then calls them one at a time, so handlers may change the object during the pass.
 */
#include "engine/messages.h"

#include <cstdint>
#include <vector>

#include "engine/runtime.h"

namespace rehearse {
namespace {

const OpInfo* handler(const Component& c, std::string_view name) {
  const ComponentInfo* info = c.object().runtime().registry().find(c.typeName());
  if (!info) return nullptr;
  auto it = info->ops.find(name);
  return it != info->ops.end() && it->second.kind == ArgKind::None ? &it->second : nullptr;
}

// By serial, looked up again before each call: a handler may destroy a later receiver.
int deliver(Object& object, std::string_view operation, std::string_view onlyType) {
  Runtime& runtime = object.runtime();
  std::vector<std::uint64_t> receivers;
  for (auto& c : object.components())
    if ((onlyType.empty() || c->typeName() == onlyType) && handler(*c, operation)) receivers.push_back(c->serial());
  int delivered = 0;
  for (auto serial : receivers) {
    Component* c = runtime.componentBySerial(serial);
    if (!c || c->object().markedInHierarchy()) continue;
    handler(*c, operation)->call(*c, OpArg{});
    ++delivered;
  }
  return delivered;
}

}  // namespace

int sendMessage(Object& object, std::string_view message) { return deliver(object, message, {}); }

bool callOperation(Object& object, std::string_view componentType, std::string_view operation) {
  // An empty type is turned away here because deliver reads it as no filter and would call every
  // component that has the operation.
  return !componentType.empty() && deliver(object, operation, componentType) > 0;
}

}  // namespace rehearse
