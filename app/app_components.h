#pragma once
// Every component type the app's scenes may name.
namespace rehearse {
class ComponentRegistry;
void registerAppComponents(ComponentRegistry& registry);
}  // namespace rehearse
