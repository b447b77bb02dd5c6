#pragma once
// Every component type of the public speaking module that scenes may name.
namespace rehearse {
class ComponentRegistry;
void registerSpeakingComponents(ComponentRegistry& registry);
}  // namespace rehearse
