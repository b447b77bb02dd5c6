#include "runtime/qt/qt_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/url_origin.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/qt/canvas_widget.h"
#include "runtime/qt/frame_loop.h"
#include "runtime/qt/memory_return.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/phone_window.h"
#include "runtime/qt/qt_audio_output.h"
#include "runtime/qt/qt_audio_tracks.h"
#include "runtime/qt/qt_background.h"
#include "runtime/qt/qt_browser.h"
#include "runtime/qt/qt_cameras.h"
#include "runtime/qt/qt_device.h"
#include "runtime/qt/qt_head_sensor.h"
#include "runtime/qt/qt_http.h"
#include "runtime/qt/qt_keyboard.h"
#include "runtime/qt/qt_microphone.h"
#include "runtime/qt/qt_resources.h"
#include "runtime/qt/qt_share_sheet.h"
#include "runtime/qt/qt_tls_trust.h"
#include "runtime/qt/qt_video_player.h"
#include "runtime/qt/qt_web_view.h"
#include "runtime/qt/qt_web_view_host.h"
#include "runtime/qt/qt_xr.h"
#include "runtime/qt/rules/ui_frame.h"
#include "runtime/qt/vr_view.h"

namespace rehearse {

QtPlatform::QtPlatform(std::filesystem::path dataFolder, ResourceFolders resources, ServiceConfig service)
    : pending_(std::make_unique<PendingCallbacks>()),
      trust_(std::make_unique<QtTlsTrust>()),
      window_(std::make_unique<PhoneWindow>()),
      http_(std::make_unique<QtHttp>(*pending_, *trust_)),
      background_(std::make_unique<QtBackground>(*pending_)),
      audioTracks_(std::make_unique<QtAudioTracks>(*pending_, *trust_)),
      device_(std::make_unique<QtDevice>(dataFolder)),
      resources_(std::make_unique<QtResources>(std::move(resources))),
      xr_(std::make_unique<QtXr>(*pending_, dataFolder, window_->geometry())),
      headSensor_(std::make_unique<QtHeadSensor>(*xr_)),
      keyboard_(std::make_unique<QtKeyboard>()),
      webViews_(std::make_unique<QtWebViewHost>(*window_, *pending_, window_->geometry(), clock_,
                                                [service](std::string_view url) { return isServicePage(url, service); },
                                                *trust_)),
      video_(std::make_unique<QtVideoHost>(*pending_, *trust_)),
      microphone_(std::make_unique<QtMicrophone>(device_->cachePath())),
      audio_(std::make_unique<QtAudioOutput>()),
      shareSheet_(std::make_unique<QtShareSheet>(*window_)),
      browser_(std::make_unique<QtBrowser>()),
      cameras_(std::make_unique<QtCameras>()),
      loop_(std::make_unique<FrameLoop>([this](double dt) { return frame(dt); })) {
  pending_->onPost = [this] { loop_->wake(); };
  // A practice, a scene change or a download is a stretch of work; a tap that opens a
  // panel is not worth the trim.
  loop_->onSleep = [](double awake) {
    if (awake >= 2) returnFreedMemory();
  };
  platform_.http = http_.get();
  platform_.background = background_.get();
  platform_.audioTracks = audioTracks_.get();
  platform_.device = device_.get();
  platform_.resources = resources_.get();
  platform_.xr = xr_.get();
  platform_.keyboard = keyboard_.get();
  platform_.webViews = webViews_.get();
  platform_.video = video_.get();
  platform_.microphone = microphone_.get();
  platform_.audio = audio_.get();
  platform_.shareSheet = shareSheet_.get();
  platform_.browser = browser_.get();
  platform_.cameras = cameras_.get();

  device_->onScreenTurned = [this] { window_->setLandscape(device_->orientation().landscape()); };
  device_->onMoveToBackground = [this] { window_->showMinimized(); };
  window_->onKey = [this](int key) { keyboard_->press(key); };
  // What a screen reader or a key does to a node waits for the next frame's start, as a reply does.
  window_->canvas().post = [this](std::function<void()> action) { pending_->post(std::move(action)); };
  {
    std::ifstream table(resources_->folders().pictures / "labels.tsv", std::ios::binary);
    std::ostringstream text;
    text << table.rdbuf();
    window_->canvas().setPictureLabels(PictureLabels::parse(text.str()));
  }
  // A VR scene turns the phone to landscape before XR starts; one that does not (the demo
  // scene on its own) is turned here, as a viewer that draws only in landscape would.
  xr_->onStarted = [this] {
    if (!device_->orientation().landscape()) device_->setScreenOrientation(ScreenOrientation::LandscapeLeft);
  };
  window_->onTurn = [this](bool left) {
    PhoneOrientation turned = device_->orientation();
    if (left) turned.turnLeft();
    else turned.turnRight();
    device_->setDeviceOrientation(turned.device());
  };
}

// The web views belong to scene objects and go with the runtime; the window goes last.
// The runtime is gone by now, and the platform's parts go in reverse order; a part whose
// destructor runs the event loop (an audio source being closed does) must not find the window
// painting through them.
QtPlatform::~QtPlatform() {
  // The loop goes first of the parts; what the others post on their way out wakes nothing.
  pending_->onPost = nullptr;
  loop_->stop();
  window_->canvas().detach();
}

double QtPlatform::now() const { return loop_->now(); }

void QtPlatform::run(Runtime& runtime) {
  runtime_ = &runtime;
  window_->canvas().attach(runtime);
  vrView_ = std::make_unique<VrView>(runtime, *xr_, window_->geometry());
  window_->canvas().setVrView(vrView_.get());
  window_->onViewerKey = [this](QKeyEvent* event) { return vrView_->key(event); };
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, window_.get(),
                   [this](Qt::ApplicationState state) {
                     bool focused = state == Qt::ApplicationActive;
                     pending_->post([this, focused] { runtime_->applicationFocus(focused); });
                   });
  QScreen* screen = window_->screen();
  loop_->start(screen ? screen->refreshRate() : 60);
}

void QtPlatform::syncCanvases() {
  // The canvas is the screen in pixels, whatever the window's size is now.
  for (Object* root : openCanvases(*runtime_)) {
    auto* canvas = root->getComponent<Canvas>();
    canvas->pixelWidth = window_->geometry().pixelWidth;
    canvas->pixelHeight = window_->geometry().pixelHeight;
  }
}

double QtPlatform::frame(double dt) {
  clock_ = loop_->now();
  pending_->drain();
  keyboard_->nextFrame();
  headSensor_->follow(xr_->subsystemsRunning());
  xr_->nextFrame();
  syncCanvases();
  runtime_->frame(dt);
  syncCanvases();  // canvases of a scene loaded at the end of the frame
  webViews_->tick();
  bool painted = window_->canvas().paintIfChanged();
  double hostWait = afterFrame ? afterFrame() : restsForGood;
  return rest_.after(nextWork(hostWait), painted);
}

double QtPlatform::nextWork(double hostWait) const {
  if (!pending_->empty() || !keyboard_->idle() || xr_->subsystemsRunning() || webViews_->moving()) return 0;
  return std::min(runtime_->restsUntil() - runtime_->time(), hostWait);
}

}  // namespace rehearse
