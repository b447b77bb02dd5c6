// The Qt integration suites run inside one application; nothing is shown on a screen.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // CTest runs each test as a process of its own, side by side with the others: a home and
  // runtime folder of its own keep the web engine's profile and caches, dconf, fontconfig's
  // and GStreamer's caches apart. Compiled shaders stay shared (as in tools/app-session.sh).
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR")) {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME", qEnvironmentVariable("HOME") + "/.cache");
    qputenv("MESA_SHADER_CACHE_DIR", (cache + "/mesa_shader_cache").toUtf8());
  }
  qputenv("HOME", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    QString folder = home.path() + "/" + name;
    QDir().mkpath(folder);
    qputenv(name, folder.toUtf8());
  }
  QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The web engine's sandbox cannot run as root; only then is it turned off.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
