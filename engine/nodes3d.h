#pragma once
// 3D nodes for the VR scenes: transforms in a hierarchy, the camera and its skybox, meshes and
// text labels with their materials. Objects without a Transform sit at the origin unturned.
#include <string>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/material.h"
#include "engine/math3d.h"

namespace rehearse {

class Runtime;

class Transform : public Component {
 public:
  // Relative to the closest parent object with a Transform. In scenes: "position",
  // "rotation" (Euler angles in degrees, see math3d.h) and "scale".
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale{1, 1, 1};

  Quat localRotation() const { return fromEuler(localEulerAngles); }
  void setLocalRotation(Quat q) { localEulerAngles = toEuler(q); }

  // In the world.
  Affine localToWorld() const;
  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return toEuler(rotation()); }
  void setEulerAngles(Vec3 world) { setRotation(fromEuler(world)); }
  Vec3 forward() const { return rotate(rotation(), {0, 0, 1}); }

  static void describe(ComponentTable<Transform>& t);

 private:
  Affine parentToWorld() const;
  Quat parentRotation() const;
};

// The placement of an object in the world, whether it has a Transform or not.
Affine localToWorld(const Object& object);

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 100;
  // The scene's main camera is the first open one that is marked as such.
  bool main = true;

  // Width over height; 0 until something sets it, meaning "the view's own".
  float aspect() const { return aspect_; }
  void setAspect(float aspect) { aspect_ = aspect; }
  void resetAspect() { aspect_ = 0; }

  static void describe(ComponentTable<Camera>& t);

 private:
  float aspect_ = 0;
};

Camera* mainCamera(const Runtime& runtime);
// While the XR runtime runs, the head pose turns the main camera and the viewer's lenses set
// its field of view and aspect. The frame loop calls this before the steps resume.
void followHead(Runtime& runtime);

// The panorama around the camera it sits on: a material resource by path, drawn as an
// equirectangular picture, with "_Exposure" (0 dark, 1 full) and "_Rotation" (degrees about
// the vertical axis; the picture is turned by a yaw of -"_Rotation", so a room turned by a yaw
// of y keeps its panorama with it at a "_Rotation" of base - y).
class Skybox : public Component {
 public:
  std::string materialPath;  // "material" in scenes

  // Loaded on first use and whenever the path changes.
  Material& material();
  void setMaterial(Material material);
  float getFloat(std::string_view parameter) { return material().getFloat(parameter); }
  void setFloat(const std::string& parameter, float value) { material().setFloat(parameter, value); }

  static void describe(ComponentTable<Skybox>& t);

 private:
  Material material_;
  std::string loadedPath_;
  bool loaded_ = false;
};

enum class Mesh { Quad, Cube, Sphere, Ring, Disc };

// A primitive: a unit quad facing -z (seen from a camera looking along +z), a unit cube, a
// sphere of diameter 1, or flat like the quad a ring (outer diameter 1, inner 0.6) or a disc
// of diameter 1. The quad, ring and disc are drawn unlit.
class MeshRenderer : public Component {
 public:
  Mesh mesh = Mesh::Quad;
  Material material;
  // Drawn over the scene and its labels, as a pointer must be to be seen wherever it points.
  bool overlay = false;

  // A picture resource as the main texture, in place of whatever was shown.
  void setPicture(const std::string& path);

  static void describe(ComponentTable<MeshRenderer>& t);
};

// A 3D text label facing -z like the quad. fontSize is the height of one line in scene
// units; alignment reads as the UI's Text does (0/1/2 left/centre/right, plus 0/10/20 for
// upper/middle/lower).
class TextMesh : public Component {
 public:
  std::string text;
  float fontSize = 0.1f;
  Color color{1, 1, 1, 1};
  int alignment = 11;

  static void describe(ComponentTable<TextMesh>& t);
};

void register3dComponents(ComponentRegistry& registry);

}  // namespace rehearse
