// bench-vr-frame-quick3d [FRAMES]: the same measurement as bench-vr-frame, with Qt Quick 3D
// drawing instead of the window's OpenGL renderer, to choose between the two. The same room
// (bench/vr/SpeakingRoom.json, walked by the engine) is mirrored into one Quick 3D scene that
// two View3Ds share, one camera per eye: the panorama as a texture inside a sphere (no light
// probe), meshes with their pictures and one light, labels as 2D text in the scene. Each
// frame turns the head and renders both eyes into an image (grabWindow: the draw and the
// read-back, as the OpenGL path reads back into the image the window paints). Prints
// p50/p95, the start-up time to the first frame and the resident memory. Not part of the app.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuaternion>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/vr/stereo_bench.h"
#include "engine/runtime.h"

using namespace rehearse;

namespace {

// The scenes' space has z forward; Quick 3D's, like OpenGL's, has -z forward. Mirroring z
// turns a rotation the other way about x and y.
std::string position(Vec3 p) {
  std::ostringstream s;
  s << "Qt.vector3d(" << p.x << ", " << p.y << ", " << -p.z << ")";
  return s.str();
}
std::string rotation(Quat q) {
  std::ostringstream s;
  s << "Qt.quaternion(" << q.w << ", " << -q.x << ", " << -q.y << ", " << q.z << ")";
  return s.str();
}
QQuaternion mirrored(Quat q) { return {q.w, -q.x, -q.y, q.z}; }

std::string pictureUrl(const TexturePtr& t) {
  return t ? "file://" + std::string(REHEARSE_PICTURES_DIR) + "/" + t->source + ".png" : "";
}

std::string material(const Material& m, const TexturePtr& picture, bool lit = true) {
  std::ostringstream s;
  s << "DefaultMaterial { diffuseColor: Qt.rgba(" << m.color.r << ", " << m.color.g << ", "
    << m.color.b << ", 1)";
  if (!lit) s << "; lighting: DefaultMaterial.NoLighting";
  if (picture) s << "; diffuseMap: Texture { source: \"" << pictureUrl(picture) << "\" }";
  return s.str() + " }";
}

// The room's open meshes and labels as Quick 3D nodes, from their world placements. The
// primitives are 100 units across; the engine's are 1.
std::string roomNodes(SimHarness& h) {
  std::ostringstream s;
  Resources* resources = h.runtime().platform().resources;
  for (MeshRenderer* r : h.runtime().openComponentsOf<MeshRenderer>()) {
    auto& t = h.component<Transform>(r->object().path());
    const char* source = r->mesh == Mesh::Quad   ? "#Rectangle"
                         : r->mesh == Mesh::Cube ? "#Cube"
                                                 : "#Sphere";
    Vec3 scale = t.localScale * 0.01f;
    s << "Model { source: \"" << source << "\"; position: " << position(t.position())
      << "; rotation: " << rotation(t.rotation()) << "; scale: Qt.vector3d(" << scale.x << ", "
      << scale.y << ", " << scale.z
      << "); materials: " << material(r->material, r->material.texture(resources)) << " }\n";
  }
  for (TextMesh* label : h.runtime().openComponentsOf<TextMesh>()) {
    auto& t = h.component<Transform>(label->object().path());
    std::string text = label->text;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
      text.replace(at, 1, "\\n");
    // A line of 64 pixels is fontSize high; 2D items in a scene are one unit per pixel.
    float scale = label->fontSize / 64;
    s << "Node { position: " << position(t.position()) << "; rotation: " << rotation(t.rotation())
      << "; scale: Qt.vector3d(" << scale << ", " << scale << ", " << scale << ")\n"
      << "  Text { text: \"" << text << "\"; color: \"white\"; font.pixelSize: 64; "
      << "font.family: \"Noto Sans\"; horizontalAlignment: Text.AlignHCenter; "
      << "x: -width / 2; y: -height / 2 } }\n";
  }
  return s.str();
}

std::string sceneQml(SimHarness& h, int width, int height, float eyeSeparation) {
  auto& sky = h.component<Skybox>("Main Camera").material();
  TexturePtr panorama = sky.texture(h.runtime().platform().resources);
  std::ostringstream s;
  s << "import QtQuick\nimport QtQuick3D\n"
    << "Window { width: " << width << "; height: " << height
    << "; visible: true; color: \"black\"\n"
    << "property alias head: head\n"
    << "Node { id: room\n"
    << "  DirectionalLight { eulerRotation.x: -30; eulerRotation.y: -20;"
    << " ambientColor: Qt.rgba(0.4, 0.4, 0.4, 1) }\n"
    // Seen from inside, a sphere's texture runs the other way round: scaleU -1 puts it back.
    << "  Model { source: \"#Sphere\"; scale: Qt.vector3d(1, 1, 1); materials: DefaultMaterial {"
    << " lighting: DefaultMaterial.NoLighting; cullMode: Material.FrontFaceCulling;"
    << " diffuseMap: Texture { source: \"" << pictureUrl(panorama) << "\"; scaleU: -1;"
    << " tilingModeHorizontal: Texture.Repeat } } }\n"
    << roomNodes(h)
    << "  Node { id: head\n"
    << "    PerspectiveCamera { id: leftEye; x: " << -eyeSeparation / 2
    << "; fieldOfView: 60; clipNear: 0.05; clipFar: 100 }\n"
    << "    PerspectiveCamera { id: rightEye; x: " << eyeSeparation / 2
    << "; fieldOfView: 60; clipNear: 0.05; clipFar: 100 } }\n"
    << "}\n";
  for (const char* eye : {"leftEye", "rightEye"})
    s << "View3D { importScene: room; camera: " << eye << "; y: 0; height: " << height
      << "; width: " << width / 2 << "; x: " << (eye[0] == 'l' ? 0 : width / 2)
      << "; environment: SceneEnvironment { backgroundMode: SceneEnvironment.Color;"
      << " clearColor: \"black\" } }\n";
  s << "}\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  FrameTimes times(argc > 1 ? std::atoi(argv[1]) : 600);
  runWithDisplay(argc, argv);
  // Rendered on the calling thread, on OpenGL like the other path, so each grab is one frame.
  setenv("QSG_RENDER_LOOP", "basic", 0);
  setenv("QSG_RHI_BACKEND", "opengl", 0);
  QGuiApplication app(argc, argv);
  BenchRoom room;
  if (auto error = room.load(); !error.empty()) {
    std::fprintf(stderr, "bench-vr-frame-quick3d: %s\n", error.c_str());
    return 1;
  }
  QQmlApplicationEngine engine;
  std::string qml = sceneQml(room.h, benchWidth, benchHeight, benchEyeSeparation);
  engine.loadData(QByteArray::fromStdString(qml));
  if (engine.rootObjects().isEmpty()) {
    std::fprintf(stderr, "bench-vr-frame-quick3d: the Quick 3D scene did not load\n");
    return 1;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  auto* head = window->property("head").value<QObject*>();
  // Shown and exposed before the first frame is timed, as the app's window is.
  while (!window->isExposed()) app.processEvents(QEventLoop::WaitForMoreEvents);
  for (int i = 0; i < times.total(); ++i) {
    Transform& camera = room.turnHead(i);
    auto start = std::chrono::steady_clock::now();
    head->setProperty("rotation", mirrored(camera.rotation()));
    QImage image = window->grabWindow();
    auto end = std::chrono::steady_clock::now();
    if (image.isNull()) {
      std::fprintf(stderr, "bench-vr-frame-quick3d: nothing was drawn\n");
      return 1;
    }
    times.add(i, start, end, image);
  }
  times.print("Qt Quick 3D");
  return 0;
}
