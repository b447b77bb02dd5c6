/*
 * Places objects in the world, turns the main camera with the headset and declares the fields of
 * the 3D components to the registry. World placements are worked out on each call by walking up
 * the parents, with nothing cached, so a moved parent shows in the next read. followHead writes
 * the head pose into the main camera's own Transform, while Skybox keeps its loaded material until
 * the path changes.
 */
#include "engine/nodes3d.h"

#include "engine/gaze_button.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "platform/xr.h"

namespace rehearse {

// ---- Transform ----------------------------------------------------------------------------

namespace {
// The search begins with the object itself, so a caller that wants only what lies above must pass
// the parent.
const Transform* closestTransform(const Object* object) {
  for (const Object* o = object; o; o = o->parent())
    if (auto* t = o->getComponent<Transform>()) return t;
  return nullptr;
}
}  // namespace

Affine localToWorld(const Object& object) {
  const Transform* t = closestTransform(&object);
  return t ? t->localToWorld() : Affine{};
}

Affine Transform::parentToWorld() const {
  const Object* parent = object().parent();
  return parent ? rehearse::localToWorld(*parent) : Affine{};
}

Quat Transform::parentRotation() const {
  const Transform* t = object().parent() ? closestTransform(object().parent()) : nullptr;
  return t ? t->rotation() : Quat{};
}

Affine Transform::localToWorld() const {
  // The parent's placement is the outer one. Without rotation, a child at x 1 under a parent at x
  // 10 with scale 2 lands at 10 + 2 * 1 = 12.
  return parentToWorld() * Affine::of(localPosition, localRotation(), localScale);
}

Vec3 Transform::position() const { return parentToWorld().point(localPosition); }
// Undoes the parent's placement: with a parent at x 10 and scale 2, a world x of 12 is stored as
// 1. No scale above may be zero, since the inverse is then undefined.
void Transform::setPosition(Vec3 world) { localPosition = parentToWorld().inverted().point(world); }
Quat Transform::rotation() const { return parentRotation() * localRotation(); }
// Takes the parent's turn out first: under a parent with a yaw of 90, a world yaw of 120 is stored
// as 30.
void Transform::setRotation(Quat world) { setLocalRotation(inverse(parentRotation()) * world); }

void Transform::describe(ComponentTable<Transform>& t) {
  t.field("position", &Transform::localPosition)
      .field("rotation", &Transform::localEulerAngles)
      .field("scale", &Transform::localScale);
}

// ---- Camera -------------------------------------------------------------------------------

void Camera::describe(ComponentTable<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("main", &Camera::main);
}

Camera* mainCamera(const Runtime& runtime) {
  for (Camera* camera : runtime.openComponentsOf<Camera>())
    if (camera->main) return camera;
  return nullptr;
}

void followHead(Runtime& runtime) {
  XrRuntime* xr = runtime.platform().xr;
  if (!xr || !xr->subsystemsRunning()) return;
  Camera* camera = mainCamera(runtime);
  if (!camera) return;
  XrView view = xr->view();
  // The pose is written as a local rotation, so turning an object above the camera turns the whole
  // view along with the head.
  if (auto* transform = camera->getComponent<Transform>()) transform->localEulerAngles = view.headRotation;
  camera->fieldOfView = view.fieldOfView;
  camera->setAspect(view.eyeAspect);
}

// ---- Skybox -------------------------------------------------------------------------------

Material& Skybox::material() {
  if (!loaded_ || loadedPath_ != materialPath) {
    loaded_ = true;
    // Recorded before loading, so the same path is not loaded again on the next call, whatever
    // this load brings.
    loadedPath_ = materialPath;
    material_ = materialPath.empty() ? Material{} : loadMaterial(runtime().platform().resources, materialPath);
  }
  return material_;
}

void Skybox::setMaterial(Material material) {
  // Both paths take the material's name so that material() finds them equal and does not load over
  // the one given. The name must be read before the move below.
  materialPath = loadedPath_ = material.name;
  loaded_ = true;
  material_ = std::move(material);
}

void Skybox::describe(ComponentTable<Skybox>& t) { t.field("material", &Skybox::materialPath); }

// ---- meshes and labels --------------------------------------------------------------------

template <>
struct FieldCodec<Mesh> {
  // An empty string means success; any other is the error text, and out then keeps its earlier
  // value.
  static std::string read(const nlohmann::json& v, FieldContext&, Mesh& out) {
    static const std::pair<const char*, Mesh> names[] = {
        {"quad", Mesh::Quad}, {"cube", Mesh::Cube}, {"sphere", Mesh::Sphere},
        {"ring", Mesh::Ring}, {"disc", Mesh::Disc}};
    for (auto& [name, mesh] : names)
      if (v.is_string() && v.get<std::string>() == name) {
        out = mesh;
        return {};
      }
    return "expected \"quad\", \"cube\", \"sphere\", \"ring\" or \"disc\"";
  }
};

void MeshRenderer::setPicture(const std::string& path) { material.setPicture(path); }

void MeshRenderer::describe(ComponentTable<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material)
      .field("overlay", &MeshRenderer::overlay)
      .op("setPicture", &MeshRenderer::setPicture);
}

void TextMesh::describe(ComponentTable<TextMesh>& t) {
  t.field("text", &TextMesh::text)
      .field("fontSize", &TextMesh::fontSize)
      .field("color", &TextMesh::color)
      .field("alignment", &TextMesh::alignment);
}

void register3dComponents(ComponentRegistry& r) {
  r.add<Transform>("Transform", &Transform::describe);
  r.add<Camera>("Camera", &Camera::describe);
  r.add<Skybox>("Skybox", &Skybox::describe);
  r.add<MeshRenderer>("MeshRenderer", &MeshRenderer::describe);
  r.add<TextMesh>("TextMesh", &TextMesh::describe);
  r.add<BoxCollider>("BoxCollider", &BoxCollider::describe);
  r.add<GazeButton>("GazeButton", &GazeButton::describe);
}

}  // namespace rehearse
