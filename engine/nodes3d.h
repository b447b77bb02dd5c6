#pragma once
// 3D nodes for the VR scenes: a transform, a camera and a skybox material's parameters.
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"
#include "platform/geometry.h"

namespace rehearse {

class Transform : public Component {
 public:
  Vec3 position;
  Vec3 rotation;  // Euler angles in degrees: pitch (x), yaw (y), roll (z)
  Vec3 scale{1, 1, 1};
  static void describe(ComponentTable<Transform>& t);
};

class Camera : public Component {
 public:
  float fieldOfView = 60;
  static void describe(ComponentTable<Camera>& t);
};

// The panorama around the viewer: a material by resource path with float parameters such
// as "_Exposure" and "_Rotation".
class Skybox : public Component {
 public:
  std::string material;
  std::map<std::string, float> parameters;
  void setFloat(const std::string& name, float value) { parameters[name] = value; }
  float getFloat(const std::string& name) const {
    auto it = parameters.find(name);
    return it == parameters.end() ? 0.0f : it->second;
  }
  static void describe(ComponentTable<Skybox>& t);
};

void register3dComponents(ComponentRegistry& registry);

}  // namespace rehearse
