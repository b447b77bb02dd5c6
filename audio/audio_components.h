#pragma once
// The audio subsystem's component types for scene files.
namespace rehearse {
class ComponentRegistry;
void registerAudioComponents(ComponentRegistry& registry);
}  // namespace rehearse
