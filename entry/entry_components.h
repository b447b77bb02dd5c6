#pragma once
// Every component type of the entry and account screens that scenes may name.
namespace rehearse {
class ComponentRegistry;
void registerEntryComponents(ComponentRegistry& registry);
}  // namespace rehearse
