// Microphone capture and playback on the real audio stack, against a PulseAudio server of the
// suite's own with a null output and a null input (Qt lists no monitor sources): the audio is
// silence, but it flows at the real rate through the real devices.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "runtime/qt/qt_audio_output.h"
#include "runtime/qt/qt_microphone.h"

namespace rehearse {
namespace {

// The limit only keeps a broken device from hanging the suite; nothing is measured.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

void pumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtMicrophone, FillsTheFixedLengthClipAndStopsWhenItIsFull) {
  QtMicrophone microphone;
  // The sound server announces its devices a moment after Qt connects.
  ASSERT_TRUE(pumpUntil([&] { return !microphone.devices().empty(); }));
  auto devices = microphone.devices();
  auto clip = microphone.start(devices.front(), false, 1, 44100);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 44100u);
  EXPECT_EQ(clip->frequency, 44100);
  EXPECT_TRUE(microphone.isRecording(devices.front()));
  ASSERT_TRUE(pumpUntil([&] { return !microphone.isRecording(devices.front()); }));
  EXPECT_EQ(microphone.position(devices.front()), 44100);
}

TEST(QtMicrophone, ALoopingCaptureWrapsRoundAndEndKeepsThePosition) {
  QtMicrophone microphone;
  std::string device = microphone.devices().front();
  auto clip = microphone.start(device, true, 1, 16000);
  ASSERT_TRUE(clip);
  pumpFor(1500);  // past the clip's end, in real time
  EXPECT_TRUE(microphone.isRecording(device));
  // The server's first samples may come late on a loaded machine.
  EXPECT_TRUE(pumpUntil([&] { return microphone.position(device) > 0; }));
  int position = microphone.position(device);
  EXPECT_LT(position, 16000);
  microphone.end(device);
  EXPECT_FALSE(microphone.isRecording(device));
  EXPECT_EQ(microphone.position(device), position);
}

TEST(QtMicrophone, AnUnknownDeviceCannotBeOpenedAndReportsNoRates) {
  QtMicrophone microphone;
  EXPECT_FALSE(microphone.start("no such microphone", false, 1, 44100));
  const FrequencyRange none = microphone.frequencyRange("no such microphone");
  EXPECT_EQ(none.min, 0);
  EXPECT_EQ(none.max, 0);
}

TEST(QtMicrophone, ReportsTheRatesOfItsDevice) {
  QtMicrophone microphone;
  const FrequencyRange rates = microphone.frequencyRange(microphone.devices().front());
  EXPECT_GT(rates.min, 0);
  EXPECT_GE(rates.max, 44100) << "the recordings' rate";
}

TEST(QtAudioVoice, PlaysAClipToItsEnd) {
  auto clip = std::make_shared<AudioClip>();
  clip->frequency = 22050;
  clip->samples.assign(11025, 0.25f);  // half a second
  QtAudioOutput output;
  auto voice = output.createVoice();
  voice->play(clip, 0);
  EXPECT_TRUE(voice->isPlaying());
  ASSERT_TRUE(pumpUntil([&] { return voice->time() > 0.1; }));
  voice->pause();
  double paused = voice->time();
  EXPECT_FALSE(voice->isPlaying());
  EXPECT_GT(paused, 0.1) << "a paused voice keeps its place";
  ASSERT_TRUE(voice->resume()) << "the paused stream goes on";
  EXPECT_FALSE(voice->resume()) << "a playing voice is not paused";
  EXPECT_GE(voice->time(), paused - 0.01);
  ASSERT_TRUE(pumpUntil([&] { return !voice->isPlaying(); }));
  EXPECT_EQ(voice->time(), 0) << "at the end the clip is back at its start";
  // From a position past the end there is nothing to play.
  voice->play(clip, 5);
  EXPECT_TRUE(pumpUntil([&] { return !voice->isPlaying(); }));
}

// The listener's volume reaches the sinks that are playing, except the one that ignores it.
TEST(QtAudioOutput, TheListenerVolumeScalesEveryVoiceButThoseThatIgnoreIt) {
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(44100, 0.0f);
  QtAudioOutput output;
  auto plain = output.createVoice();
  auto ignoring = output.createVoice();
  plain->setVolume(0.8f);
  ignoring->setVolume(0.8f);
  ignoring->setIgnoreListenerVolume(true);
  plain->play(clip, 0);
  ignoring->play(clip, 0);
  output.setListenerVolume(0.5f);
  EXPECT_NEAR(static_cast<QtAudioVoice&>(*plain).sinkVolume(), 0.4f, 0.01f);
  EXPECT_NEAR(static_cast<QtAudioVoice&>(*ignoring).sinkVolume(), 0.8f, 0.01f);
}

}  // namespace
}  // namespace rehearse

int main(int argc, char** argv) {
  // A sound server of our own, before Qt looks for one.
  QTemporaryDir dir;
  QString socket = dir.filePath("native");
  QProcess server;
  server.setProcessEnvironment([&] {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_RUNTIME_DIR", dir.path());
    return env;
  }());
  server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                              "-L", "module-null-sink sink_name=rehearse_test",
                              "-L", "module-null-source source_name=rehearse_test_input",
                              "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
  if (!server.waitForStarted()) {
    std::fprintf(stderr, "qt_audio_tests: pulseaudio is not installed; skipping\n");
    return 77;
  }
  // A loaded machine can take long to start it; only its end stops the wait.
  while (!QFile::exists(socket) && server.state() != QProcess::NotRunning) server.waitForFinished(50);
  qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  server.kill();
  server.waitForFinished();
  return result;
}
