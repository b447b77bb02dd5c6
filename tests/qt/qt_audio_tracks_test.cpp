// The video's sound track decoded whole by Qt Multimedia, as the practice report takes it: the
// sample practice video speaks from near its start, and a file that is not media fails with a
// reason instead of a clip; decoding after a video player has played (the non-VR practice's
// order) works as well as before any player.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "report/voice_activity.h"
#include "runtime/qt/pending_callbacks.h"
#include "runtime/qt/qt_audio_tracks.h"
#include "runtime/qt/qt_tls_trust.h"
#include "runtime/qt/qt_video_player.h"

namespace rehearse {
namespace {

const std::filesystem::path sampleVideo =
    std::filesystem::path(REHEARSE_SOURCE_DIR) / "build/sample/media/video/practice-1.mp4";

// Runs Qt's events and the pending queue until `done` holds. The limit only keeps a broken
// backend from hanging the suite; nothing is measured.
template <class Done>
bool pumpUntil(PendingCallbacks& pending, Done done, int milliseconds = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    pending.drain();
  }
  return done();
}

std::optional<DecodedTrack> decodeNow(const std::string& url) {
  PendingCallbacks pending;
  QtTlsTrust trust;
  QtAudioTracks tracks(pending, trust);
  std::optional<DecodedTrack> result;
  tracks.decode(url, [&](DecodedTrack track) { result = std::move(track); });
  pumpUntil(pending, [&] { return result.has_value(); });
  return result;
}

TEST(QtAudioTracks, TheSampleVideosSpeechComesOutAsOneMonoClip) {
  if (!std::filesystem::exists(sampleVideo)) GTEST_SKIP() << "no sample video (./dev setup)";
  auto track = decodeNow("file://" + sampleVideo.string());
  ASSERT_TRUE(track);
  ASSERT_TRUE(track->clip) << track->error;
  EXPECT_EQ(track->clip->channels, 1);
  EXPECT_NEAR(track->clip->length(), 10, 0.2);
  auto speech = report::detectSpeech(*track->clip);
  ASSERT_FALSE(speech.empty());
  EXPECT_LT(speech.front().start, 0.5);
}

TEST(QtAudioTracks, DecodesAfterAVideoPlayerHasPlayed) {
  if (!std::filesystem::exists(sampleVideo)) GTEST_SKIP() << "no sample video (./dev setup)";
  PendingCallbacks pending;
  QtVideoPlayer player(pending);
  bool prepared = false;
  player.setOnPrepared([&] { prepared = true; });
  player.setUrl("file://" + sampleVideo.string());
  player.prepare();
  ASSERT_TRUE(pumpUntil(pending, [&] { return prepared; }));
  player.play();
  ASSERT_TRUE(pumpUntil(pending, [&] { return player.frame() > 5; }));
  player.stop();
  auto track = decodeNow("file://" + sampleVideo.string());
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->clip) << track->error;
}

TEST(QtAudioTracks, AFileThatIsNotMediaFailsWithAReason) {
  auto file = std::filesystem::temp_directory_path() / "rehearse-not-media.mp4";
  std::ofstream(file) << "not a video";
  auto track = decodeNow("file://" + file.string());
  std::filesystem::remove(file);
  ASSERT_TRUE(track);
  EXPECT_FALSE(track->clip);
  EXPECT_FALSE(track->error.empty());
}

}  // namespace
}  // namespace rehearse
