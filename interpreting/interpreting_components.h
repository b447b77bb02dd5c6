#pragma once
// Every component type of the interpreting module that scenes may name.
namespace rehearse {
class ComponentRegistry;
void registerInterpretingComponents(ComponentRegistry& registry);
}  // namespace rehearse
