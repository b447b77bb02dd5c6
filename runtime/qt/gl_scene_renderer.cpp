/*
 * Draws a 3D scene off screen with OpenGL and hands it back as a QImage. The first render creates
 * the context, shaders and shape buffers; each render then draws every eye into one framebuffer
 * and reads it back. Pictures and texts become textures kept in two caches, stamped with a running
 * frame count so that unused ones can be dropped. The draw and cache methods rely on render having
 * made the context current.
 */
#include "runtime/qt/gl_scene_renderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/log.h"
#include "runtime/qt/texture_image.h"

namespace rehearse {

namespace {

// The corners are already in clip coordinates, so two triangles fill the viewport without any
// matrix; ndc carries the screen position on to the fragment shader, which makes the view ray from
// it.
const char* skyVertex = R"(
attribute vec2 corner;
varying vec2 ndc;
void main() { ndc = corner; gl_Position = vec4(corner, 0.0, 1.0); }
)";

// The view ray of each pixel in the scenes' space (z forward), then its longitude and
// latitude in the equirectangular picture. "_Rotation" r turns the picture by -r about the
// vertical (a yaw of -r, as the 3D nodes count yaw): the recentring sets it to the base
// rotation minus the room's yaw, so the picture turns with the room.
const char* skyFragment = R"(
uniform mat3 eyeToWorld;
uniform vec2 halfExtent;
uniform float rotation;
uniform float exposure;
uniform sampler2D panorama;
varying vec2 ndc;
void main() {
  vec3 d = normalize(eyeToWorld * vec3(ndc * halfExtent, 1.0));
  float lon = atan(d.x, d.z) + radians(rotation);
  float lat = asin(clamp(d.y, -1.0, 1.0));
  vec2 uv = vec2(fract(0.5 + lon / 6.2831853), 0.5 - lat / 3.1415927);
  gl_FragColor = vec4(texture2D(panorama, uv).rgb * exposure, 1.0);
}
)";

// The normal goes in with w = 0, so the model's translation does not reach it. Taking the absolute
// value lights both sides of a surface alike, and light stays between 0.7 (edge-on to the light)
// and 1.0 (facing it or turned away).
const char* meshVertex = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec2 uv;
uniform mat4 model;
uniform mat4 viewProjection;
varying vec2 texCoord;
varying float light;
void main() {
  texCoord = uv;
  vec3 n = normalize((model * vec4(normal, 0.0)).xyz);
  light = 0.7 + 0.3 * abs(dot(n, normalize(vec3(0.3, 0.8, -0.5))));
  gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// The two floats act as switches: with textured at 0 the picture counts as white and the plain
// colour remains, with lit at 0 the shading factor is 1. Alpha is never shaded.
const char* meshFragment = R"(
uniform vec4 color;
uniform float textured;
uniform float lit;
uniform sampler2D picture;
varying vec2 texCoord;
varying float light;
void main() {
  vec4 c = color * mix(vec4(1.0), texture2D(picture, texCoord), textured);
  gl_FragColor = vec4(c.rgb * mix(1.0, light, lit), c.a);
}
)";

// Interleaved layout of the shape buffers except corners; drawWith finds the fields by offsetof,
// so a change here must keep to its component counts.
struct Vertex {
  float position[3], normal[3], uv[2];
};

// Textures keep the picture's rows top to bottom, so the top edge samples row 0 (v = 0).
std::vector<Vertex> quadVertices() {
  return {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}}, {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1}},
          {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}},   {{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}},
          {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}},   {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0}}};
}

// Each face a quad turned into place: the front (-z) face shows its texture upright.
std::vector<Vertex> cubeVertices() {
  std::vector<Vertex> out;
  const Quat faces[] = {fromEuler({0, 0, 0}),  fromEuler({0, 180, 0}), fromEuler({0, 90, 0}),
                        fromEuler({0, -90, 0}), fromEuler({90, 0, 0}), fromEuler({-90, 0, 0})};
  for (const Quat& q : faces)
    for (Vertex v : quadVertices()) {
      // The quad is pushed out to z = -0.5 before it is turned, so every face lands half a unit
      // from the centre and the cube has sides of 1.
      Vec3 p = rotate(q, {v.position[0], v.position[1], -0.5f}), n = rotate(q, {0, 0, -1});
      out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {v.uv[0], v.uv[1]}});
    }
  return out;
}

// A sphere of diameter 1, so the model matrix scales it like the cube. Rings run from the bottom
// pole to the top, and segment 20 repeats the place of segment 0 with u = 1 instead of 0, which
// lets the texture close without running backwards.
std::vector<Vertex> sphereVertices() {
  constexpr int rings = 12, segments = 20;
  constexpr float pi = std::numbers::pi_v<float>;
  auto at = [](int ring, int segment) {
    // Ring 6 of 12 gives latitude 0, the equator; segment 5 of 20 gives a quarter turn, the +x
    // side.
    float lat = pi * (float(ring) / rings - 0.5f), lon = 2 * pi * float(segment) / segments;
    Vec3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
    return Vertex{{n.x / 2, n.y / 2, n.z / 2}, {n.x, n.y, n.z}, {float(segment) / segments, float(ring) / rings}};
  };
  std::vector<Vertex> out;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Two triangles per cell; in the rows at the poles two corners meet, so one of the two has
      // no area and draws nothing.
      Vertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      out.insert(out.end(), {a, b, c, a, c, d});
    }
  return out;
}

// Flat in the quad's plane, facing -z; a disc is a ring without a hole.
std::vector<Vertex> ringVertices(float inner) {
  // inner is the hole's share of the diameter: 0.6 gives radii 0.3 and 0.5. At 0 the inner corners
  // all meet in the centre and one triangle of each pair vanishes.
  constexpr int segments = 48;
  constexpr float pi = std::numbers::pi_v<float>;
  auto at = [](float radius, int segment) {
    float a = 2 * pi * float(segment) / segments, x = radius * std::cos(a), y = radius * std::sin(a);
    // The texture lies over the shape's bounding square: the topmost point (0, 0.5) samples (0.5,
    // 0), the middle of the picture's top edge.
    return Vertex{{x, y, 0}, {0, 0, -1}, {x + 0.5f, 0.5f - y}};
  };
  std::vector<Vertex> out;
  for (int s = 0; s < segments; ++s) {
    Vertex a = at(inner / 2, s), b = at(0.5f, s), c = at(0.5f, s + 1), d = at(inner / 2, s + 1);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
  return out;
}

// QMatrix4x4 reads its sixteen floats row by row, while Mat4 stores them column by column, hence
// the transpose.
QMatrix4x4 toQt(const Mat4& m) { return QMatrix4x4(m.m).transposed(); }

}  // namespace

// The vertex buffers of all shapes, filled once. Both building and destroying them need the
// context current.
struct GlSceneRenderer::Meshes {
  struct Buffer {
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    int count = 0;
  };
  Buffer quad, cube, sphere, ring, disc, corners;

  // bytes sizes the upload and count is what glDrawArrays gets, in vertices, not floats: corners
  // has 12 floats but 6 vertices. The data is copied to GL, so the caller's temporary may go
  // afterwards.
  static void fill(Buffer& b, const void* data, int bytes, int count) {
    b.vertices.create();
    b.vertices.bind();
    b.vertices.allocate(data, bytes);
    b.count = count;
  }
  Meshes() {
    for (auto [buffer, vertices] : {std::pair{&quad, quadVertices()}, std::pair{&cube, cubeVertices()},
                                    std::pair{&sphere, sphereVertices()}, std::pair{&ring, ringVertices(0.6f)},
                                    std::pair{&disc, ringVertices(0)}})
      fill(*buffer, vertices.data(), int(vertices.size() * sizeof(Vertex)), int(vertices.size()));
    const float c[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    fill(corners, c, sizeof c, 6);
  }
  Buffer& of(Mesh mesh) {
    switch (mesh) {
      case Mesh::Cube: return cube;
      case Mesh::Sphere: return sphere;
      case Mesh::Ring: return ring;
      case Mesh::Disc: return disc;
      case Mesh::Quad: break;
    }
    return quad;
  }
};

// No GL work happens here; the context waits for the first render that has something to draw.
GlSceneRenderer::GlSceneRenderer() = default;

GlSceneRenderer::~GlSceneRenderer() {
  // No context means that nothing was rendered or setUp failed, and then no GL object exists
  // either.
  if (!context_) return;
  // GL objects go while their context is current.
  context_->makeCurrent(surface_.get());
  textures_.clear();
  labels_.clear();
  meshes_.reset();
  skyProgram_.reset();
  meshProgram_.reset();
  target_.reset();
  context_->doneCurrent();
}

// Both outcomes are remembered: a context means ready, failed_ means not tried again, so a machine
// without OpenGL logs the failure once and not per frame. On success the context is left current.
bool GlSceneRenderer::setUp() {
  if (context_) return true;
  if (failed_) return false;
  context_ = std::make_unique<QOpenGLContext>();
  // Sharing has to be set before create(), which is when it takes effect.
  if (QOpenGLContext* shared = QOpenGLContext::globalShareContext()) context_->setShareContext(shared);
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(context_->format());
  surface_->create();
  auto program = [](const char* vertex, const char* fragment) {
    auto p = std::make_unique<QOpenGLShaderProgram>();
    bool ok = p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) &&
              p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && p->link();
    if (!ok) log::error("3D view: a shader does not build: " + p->log().toStdString());
    return ok ? std::move(p) : nullptr;
  };
  // The order matters: shaders compile only in a current context, and the short circuit stops at
  // the first failure. The programs are then released before the context they belong to.
  if (!context_->create() || !context_->makeCurrent(surface_.get()) ||
      !(skyProgram_ = program(skyVertex, skyFragment)) || !(meshProgram_ = program(meshVertex, meshFragment))) {
    log::error("3D view: OpenGL is not available; VR scenes are not drawn");
    skyProgram_.reset();
    meshProgram_.reset();
    context_.reset();
    failed_ = true;
    return false;
  }
  meshes_ = std::make_unique<Meshes>();
  return true;
}

QImage GlSceneRenderer::render(const SceneFrame& frame, int width, int height) {
  // A null image tells the caller that there is nothing to show: no eyes, an empty size, or no
  // OpenGL.
  if (frame.eyes.empty() || width <= 0 || height <= 0 || !setUp()) return {};
  context_->makeCurrent(surface_.get());
  // Counted up before drawing, as texture() and label() stamp what they hand out with this number.
  ++frame_;
  if (!target_ || target_->size() != QSize(width, height)) {
    target_.reset();
    target_ = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
  }
  target_->bind();
  QOpenGLFunctions* gl = context_->functions();
  gl->glDisable(GL_CULL_FACE);
  gl->glEnable(GL_BLEND);
  gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // All eyes share one target, each in its own rectangle: in a target 1000 high, a viewport at y =
  // 0 that is 400 high starts at GL row 600.
  for (const EyeView& eye : frame.eyes) {
    // Viewports count from the bottom left.
    gl->glViewport(eye.viewport.x, height - eye.viewport.y - eye.viewport.height, eye.viewport.width,
                   eye.viewport.height);
    // With the depth test off the sky writes no depth either, so whatever is drawn later covers
    // it.
    gl->glDisable(GL_DEPTH_TEST);
    if (frame.sky) drawSky(eye, *frame.sky);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_TRUE);
    for (const MeshItem& m : frame.meshes)
      if (!m.overlay) drawMesh(eye, m);
    // Labels are hidden by nearer meshes but write no depth themselves; otherwise the transparent
    // parts of one label's quad could cut holes into another behind it.
    gl->glDepthMask(GL_FALSE);
    for (const LabelItem& l : frame.labels) drawLabel(eye, l);
    // Overlays come last and ignore depth, so they show through everything, the later ones on top.
    gl->glDisable(GL_DEPTH_TEST);
    for (const MeshItem& m : frame.meshes)
      if (m.overlay) drawMesh(eye, m);
    // Clearing the depth buffer obeys this mask too; left off, the next render would start with
    // stale depths.
    gl->glDepthMask(GL_TRUE);
  }
  QImage image = target_->toImage();
  target_->release();
  // Dropping textures deletes GL objects, so this happens while the context is still current, and
  // after all eyes have stamped what they use.
  forgetUnused();
  return image;
}

void GlSceneRenderer::drawSky(const EyeView& eye, const SkyItem& sky) {
  QOpenGLTexture* picture = texture(sky.texture);
  if (!picture) return;
  skyProgram_->bind();
  // Only the eye's rotation goes in, not its position, so the sky stays infinitely far away.
  Affine r = Affine::of({}, eye.rotation, {1, 1, 1});
  QMatrix3x3 eyeToWorld;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) eyeToWorld(i, j) = r.m[i][j];
  // The field of view is the full vertical angle in degrees, so dividing by 360 gives half of it
  // in radians: 90 degrees yields tan 45 = 1, and an aspect of 1.5 makes the half extent (1.5, 1).
  float tanY = std::tan(eye.fieldOfView * std::numbers::pi_v<float> / 360);
  skyProgram_->setUniformValue("eyeToWorld", eyeToWorld);
  skyProgram_->setUniformValue("halfExtent", QVector2D(tanY * eye.aspect, tanY));
  skyProgram_->setUniformValue("rotation", sky.rotation);
  skyProgram_->setUniformValue("exposure", sky.exposure);
  skyProgram_->setUniformValue("panorama", 0);
  picture->bind(0);
  meshes_->corners.vertices.bind();
  skyProgram_->enableAttributeArray("corner");
  skyProgram_->setAttributeBuffer("corner", GL_FLOAT, 0, 2);
  context_->functions()->glDrawArrays(GL_TRIANGLES, 0, meshes_->corners.count);
  skyProgram_->disableAttributeArray("corner");
}

namespace {
// Expects the program bound with its uniforms set. The buffer is bound first because the attribute
// offsets refer to whichever buffer is bound at that moment.
void drawWith(QOpenGLShaderProgram& p, QOpenGLFunctions& gl, QOpenGLBuffer& buffer, int count) {
  buffer.bind();
  p.enableAttributeArray("position");
  p.enableAttributeArray("normal");
  p.enableAttributeArray("uv");
  p.setAttributeBuffer("position", GL_FLOAT, offsetof(Vertex, position), 3, sizeof(Vertex));
  p.setAttributeBuffer("normal", GL_FLOAT, offsetof(Vertex, normal), 3, sizeof(Vertex));
  p.setAttributeBuffer("uv", GL_FLOAT, offsetof(Vertex, uv), 2, sizeof(Vertex));
  gl.glDrawArrays(GL_TRIANGLES, 0, count);
}
}  // namespace

void GlSceneRenderer::drawMesh(const EyeView& eye, const MeshItem& item) {
  QOpenGLTexture* picture = texture(item.texture);
  meshProgram_->bind();
  meshProgram_->setUniformValue("model", toQt(item.model));
  meshProgram_->setUniformValue("viewProjection", toQt(eye.projection * eye.view));
  meshProgram_->setUniformValue("color", QVector4D(item.color.r, item.color.g, item.color.b, item.color.a));
  meshProgram_->setUniformValue("textured", picture ? 1.0f : 0.0f);
  // Flat shapes keep their exact colours; only the cube and the sphere are shaded, which makes
  // their form visible.
  bool flat = item.mesh == Mesh::Quad || item.mesh == Mesh::Ring || item.mesh == Mesh::Disc;
  meshProgram_->setUniformValue("lit", flat ? 0.0f : 1.0f);
  meshProgram_->setUniformValue("picture", 0);
  if (picture) picture->bind(0);
  auto& buffer = meshes_->of(item.mesh);
  drawWith(*meshProgram_, *context_->functions(), buffer.vertices, buffer.count);
}

void GlSceneRenderer::drawLabel(const EyeView& eye, const LabelItem& item) {
  LabelTexture& text = label(item);
  // fontSize is the height of one line in the label's own units: 0.1 with two lines and an aspect
  // of 3 gives a quad 0.2 high and 0.6 wide.
  float h = item.fontSize * float(text.lines), w = h * text.aspect;
  // The tens digit is the row (0 top, 1 middle, 2 bottom), the units digit the column (0 left, 1
  // centre, 2 right). For 20 the quad's centre moves by (w/2, h/2), which puts its lower left
  // corner on the anchor.
  int column = item.alignment % 10, row = item.alignment / 10;
  // The anchor is the label's edge or middle as its alignment says.
  float dx = column == 0 ? w / 2 : column == 2 ? -w / 2 : 0;
  float dy = row == 0 ? -h / 2 : row == 2 ? h / 2 : 0;
  Mat4 place = item.model * Mat4::of(Affine::of({dx, dy, 0}, {}, {w, h, 1}));
  meshProgram_->bind();
  meshProgram_->setUniformValue("model", toQt(place));
  meshProgram_->setUniformValue("viewProjection", toQt(eye.projection * eye.view));
  // White, because the text's colour is already painted into its texture.
  meshProgram_->setUniformValue("color", QVector4D(1, 1, 1, 1));
  meshProgram_->setUniformValue("textured", 1.0f);
  meshProgram_->setUniformValue("lit", 0.0f);
  meshProgram_->setUniformValue("picture", 0);
  text.texture->bind(0);
  drawWith(*meshProgram_, *context_->functions(), meshes_->quad.vertices, meshes_->quad.count);
}

// Returns the cached GL texture, uploaded on first use, or null for a missing or empty picture.
// The cache owns it, so the pointer is for drawing at once, not for keeping. Pixels changed later
// in the same Texture are not uploaded again.
QOpenGLTexture* GlSceneRenderer::texture(const TexturePtr& source) {
  if (!source || source->width <= 0 || source->height <= 0) return nullptr;
  auto& cached = textures_[source.get()];
  // The same address may be a new texture once the old one has gone.
  if (!cached.texture || cached.source.lock() != source) {
    cached.source = source;
    cached.texture = std::make_unique<QOpenGLTexture>(imageFromTexture(*source), QOpenGLTexture::DontGenerateMipMaps);
    // Without mipmaps the minifying filter must be a plain one, or the texture would be incomplete
    // and sample as black.
    cached.texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    cached.texture->setWrapMode(QOpenGLTexture::ClampToEdge);
  }
  cached.lastUsed = frame_;
  return cached.texture.get();
}

GlSceneRenderer::LabelTexture& GlSceneRenderer::label(const LabelItem& item) {
  QColor colour = QColor::fromRgbF(item.color.r, item.color.g, item.color.b, item.color.a);
  // Text and colour together make the key, as both are baked into the picture; the separator keeps
  // the two parts apart.
  std::string key = item.text + '\x1f' + colour.name(QColor::HexArgb).toStdString();
  LabelTexture& cached = labels_[key];
  cached.lastUsed = frame_;
  if (cached.texture) return cached;
  QFont font;
  font.setFamilies({"Noto Sans", "Noto Sans CJK TC", "Noto Sans CJK SC"});
  // Only the resolution of the drawing; drawLabel sets the size in the scene from fontSize.
  font.setPixelSize(64);
  QFontMetricsF metrics(font);
  QStringList lines = QString::fromStdString(item.text).split('\n');
  // Starting at 1 keeps the image from being empty when the text is: it is then 9 pixels wide with
  // the margin.
  double width = 1;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  QImage image(int(std::ceil(width)) + 8, int(std::ceil(metrics.height() * lines.size())), QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(colour);
  int flags = Qt::AlignVCenter | (item.alignment % 10 == 0 ? Qt::AlignLeft : item.alignment % 10 == 2 ? Qt::AlignRight : Qt::AlignHCenter);
  painter.drawText(image.rect(), flags, lines.join('\n'));
  painter.end();
  cached.lines = int(lines.size());
  // Taken from the whole image, margin included, so that the quad shows the letters undistorted.
  cached.aspect = float(image.width()) / float(image.height());
  cached.texture = std::make_unique<QOpenGLTexture>(image, QOpenGLTexture::DontGenerateMipMaps);
  cached.texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
  return cached;
}

// Textures not drawn for a while (a slide long gone, a label whose text changed) are freed,
// and at once those whose picture has gone: a playing video leaves one behind every frame.
void GlSceneRenderer::forgetUnused() {
  constexpr long keepFrames = 120;
  // The age counts renders, not time: at frame 500 an entry last used at 380 stays and one from
  // 379 goes.
  std::erase_if(textures_, [&](auto& entry) {
    return entry.second.source.expired() || frame_ - entry.second.lastUsed > keepFrames;
  });
  std::erase_if(labels_, [&](auto& entry) { return frame_ - entry.second.lastUsed > keepFrames; });
}

}  // namespace rehearse
