#pragma once
// The platform interfaces implemented with Qt, made together around one window, and the
// order of one frame:
//   queued completions and page events  ->  keys and the viewer's buttons  ->  canvas size
//   ->  engine frame
//   ->  web view transitions  ->  paint (the 3D view, then the UI)  ->  afterFrame (the
//   automation mode looks here)
// so that every Qt signal reaches the engine between frames and whatever looks at the
// window after a frame sees what was just drawn. The engine frame runs at the display's
// rate while anything needs it: a step due, a component at work, an XR session, a web view
// moving, a queued completion, a key; the paint only when the frame would draw something
// new. At rest the loop sleeps until the earliest timed wait or until an input, a reply or a
// media event wakes it (frame_loop.h, rest_rule.h).
#include <filesystem>
#include <functional>
#include <memory>

#include "core/service_config.h"
#include "platform/platform.h"
#include "runtime/qt/qt_keyboard.h"
#include "runtime/qt/qt_resources.h"
#include "runtime/qt/rules/rest_rule.h"

namespace rehearse {

class FrameLoop;
class PendingCallbacks;
class PhoneWindow;
class QtAudioOutput;
class QtAudioTracks;
class QtBackground;
class QtBrowser;
class QtCameras;
class QtDevice;
class QtHeadSensor;
class QtHttp;
class QtMicrophone;
class QtShareSheet;
class QtTlsTrust;
class QtVideoHost;
class QtWebViewHost;
class QtXr;
class Runtime;
class VrView;

class QtPlatform {
 public:
  // The generated pictures, sounds and videos are read from their build folders. The service's
  // base URLs tell the web views which pages are the service's.
  QtPlatform(std::filesystem::path dataFolder, ResourceFolders resources, ServiceConfig service);
  ~QtPlatform();

  Platform& platform() { return platform_; }
  PhoneWindow& window() { return *window_; }
  QtDevice& device() { return *device_; }
  QtWebViewHost& webViews() { return *webViews_; }
  QtXr& xr() { return *xr_; }
  // Null until run().
  VrView* vrView() { return vrView_.get(); }

  // Hands the window and the focus changes to the runtime and starts the frames.
  void run(Runtime& runtime);
  // Returns the seconds until it needs the next frame (0: the next refresh; infinity: not
  // for itself).
  std::function<double()> afterFrame;
  // Seconds since run().
  double now() const;

 private:
  double frame(double dt);
  // Seconds until the next frame has work, with what the host needs.
  double nextWork(double hostWait) const;
  void syncCanvases();

  std::unique_ptr<PendingCallbacks> pending_;
  std::unique_ptr<QtTlsTrust> trust_;
  std::unique_ptr<PhoneWindow> window_;
  double clock_ = 0;
  std::unique_ptr<QtHttp> http_;
  std::unique_ptr<QtBackground> background_;
  std::unique_ptr<QtAudioTracks> audioTracks_;
  std::unique_ptr<QtDevice> device_;
  std::unique_ptr<QtResources> resources_;
  std::unique_ptr<QtXr> xr_;
  std::unique_ptr<QtHeadSensor> headSensor_;
  std::unique_ptr<QtKeyboard> keyboard_;
  std::unique_ptr<QtWebViewHost> webViews_;
  std::unique_ptr<QtVideoHost> video_;
  std::unique_ptr<QtMicrophone> microphone_;
  std::unique_ptr<QtAudioOutput> audio_;
  std::unique_ptr<QtShareSheet> shareSheet_;
  std::unique_ptr<QtBrowser> browser_;
  std::unique_ptr<QtCameras> cameras_;
  std::unique_ptr<VrView> vrView_;
  std::unique_ptr<FrameLoop> loop_;
  Platform platform_;
  Runtime* runtime_ = nullptr;
  RestRule rest_;
};

}  // namespace rehearse
