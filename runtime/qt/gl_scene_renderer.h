#pragma once
// Draws a scene frame with OpenGL through Qt's OpenGL classes into an offscreen framebuffer
// and hands it back as an image, which the window paints under its UI like any picture (so
// screenshots and the automation mode see it too). Three small shaders: the panorama as an
// equirectangular lookup per pixel, lit and textured meshes, and labels as text textures.
#include <QImage>
#include <map>
#include <memory>
#include <string>

#include "runtime/qt/scene_view.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace rehearse {

class GlSceneRenderer {
 public:
  GlSceneRenderer();
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // Empty when OpenGL could not be set up here (logged once).
  QImage render(const SceneFrame& frame, int width, int height);

 private:
  struct CachedTexture {
    std::weak_ptr<Texture> source;
    std::unique_ptr<QOpenGLTexture> texture;
    long lastUsed = 0;
  };
  struct LabelTexture {
    std::unique_ptr<QOpenGLTexture> texture;
    float aspect = 1;  // width over height
    int lines = 1;
    long lastUsed = 0;
  };
  struct Meshes;

  bool setUp();
  void drawSky(const EyeView& eye, const SkyItem& sky);
  void drawMesh(const EyeView& eye, const MeshItem& item);
  void drawLabel(const EyeView& eye, const LabelItem& label);
  QOpenGLTexture* texture(const TexturePtr& texture);
  LabelTexture& label(const LabelItem& label);
  void forgetUnused();

  bool failed_ = false;
  long frame_ = 0;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOpenGLFramebufferObject> target_;
  std::unique_ptr<QOpenGLShaderProgram> skyProgram_, meshProgram_;
  std::unique_ptr<Meshes> meshes_;
  std::map<const Texture*, CachedTexture> textures_;
  std::map<std::string, LabelTexture> labels_;
};

}  // namespace rehearse
