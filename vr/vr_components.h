#pragma once
namespace rehearse {

class ComponentRegistry;

// The VR module's components under the names the scenes use.
void registerVrComponents(ComponentRegistry& registry);

}  // namespace rehearse
