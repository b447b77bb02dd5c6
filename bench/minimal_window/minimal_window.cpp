// A Qt window with a web view showing a blank page: what any app of this stack costs at
// start and at rest. Prints, in seconds since the process started (the kernel's start
// time, as the app's own figures),
//   drawn 0.201       when the window's first paint is done
//   loaded 0.412      when the blank page has loaded
// and quits after --quit-after seconds (default: never), counted from the load.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "apps/rehearse/process_clock.h"

namespace {

// The first paint of the window, as the app's figure is the first paint of its panel.
class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (drawn_) return;
    drawn_ = true;
    std::printf("drawn %.3f\n", rehearse::secondsSinceProcessStart());
    std::fflush(stdout);
  }

 private:
  bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  rehearse::secondsSinceProcessStart();
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  double quitAfter = -1;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = std::atof(argv[i + 1]);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  Window window;
  window.resize(396, 860);
  auto* layout = new QVBoxLayout(&window);
  // A border of the window's own, so that the window itself paints: a widget wholly covered
  // by its children gets no paint of its own.
  layout->setContentsMargins(1, 1, 1, 1);
  auto* view = new QWebEngineView(&window);
  layout->addWidget(view);
  QObject::connect(view, &QWebEngineView::loadFinished, &app, [&](bool) {
    std::printf("loaded %.3f\n", rehearse::secondsSinceProcessStart());
    std::fflush(stdout);
    if (quitAfter >= 0) QTimer::singleShot(int(quitAfter * 1000), &app, &QCoreApplication::quit);
  });
  view->setUrl(QUrl("about:blank"));
  window.show();
  return app.exec();
}
