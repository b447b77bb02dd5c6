// A capture's clip held as 16-bit blocks: memory only for what was written, silence for the
// rest, older blocks moved to a scratch file and read back unchanged, and the floats every
// reader sees the ones the microphones' conversion gives.
#include "platform/audio_clip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"

namespace rehearse {
namespace {

constexpr std::size_t kBlock = CapturedSamples::kBlock;

AudioClip capturedClip(std::size_t samples) {
  AudioClip clip;
  clip.captured.emplace(samples);
  return clip;
}

std::vector<float> readAll(const AudioClip& clip) {
  std::vector<float> out(clip.sampleCount());
  clip.read(0, out);
  return out;
}

TEST(CapturedSamples, TakesMemoryOnlyForTheBlocksWritten) {
  AudioClip clip = capturedClip(3600 * 44100);  // an hour planned
  EXPECT_EQ(clip.frames(), 3600u * 44100);
  EXPECT_EQ(clip.captured->heldBytes(), 0u);
  for (std::size_t i = 0; i < 2 * 44100; ++i) clip.captured->set(i, 1000);
  // Two seconds heard fill two blocks, the second one in part.
  EXPECT_EQ(clip.captured->heldBytes(), 2 * kBlock * sizeof(std::int16_t));
  std::vector<float> tail(10);
  clip.read(clip.sampleCount() - tail.size(), tail);
  EXPECT_EQ(tail, std::vector<float>(10, 0.0f)) << "what was never captured reads as silence";
}

TEST(CapturedSamples, ReadsAcrossBlocksAsTheFloatsTheMicrophonesMade) {
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t count;
  };
  const Case cases[] = {{"within a block", 5, 100},
                        {"across a boundary", kBlock - 3, 7},
                        {"an unwritten block between written ones", kBlock - 1, kBlock + 2},
                        {"to the very end", 3 * kBlock - 4, 4}};
  AudioClip clip = capturedClip(3 * kBlock);
  const std::vector<std::int16_t> values{-32768, -1, 0, 1, 16384, 32767};
  // Blocks 0 and 2 are written; block 1 is not.
  for (std::size_t i = 0; i < kBlock; ++i) clip.captured->set(i, values[i % values.size()]);
  for (std::size_t i = 2 * kBlock; i < 3 * kBlock; ++i) clip.captured->set(i, values[i % values.size()]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> out(c.count, 7.0f);
    clip.read(c.from, out);
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::size_t at = c.from + i;
      const bool written = at < kBlock || at >= 2 * kBlock;
      const float expected = written ? float(values[at % values.size()]) / 32768.0f : 0.0f;
      ASSERT_EQ(out[i], expected) << "sample " << at;
    }
  }
}

TEST(CapturedSamples, KeepingFewerFramesDropsTheRest) {
  AudioClip clip = capturedClip(2 * kBlock);
  for (std::size_t i = 0; i < 2 * kBlock; ++i) clip.captured->set(i, 5);
  clip.keepFrames(kBlock / 2);
  EXPECT_EQ(clip.frames(), kBlock / 2);
  EXPECT_EQ(clip.captured->heldBytes(), kBlock * sizeof(std::int16_t));
  clip.keepFrames(kBlock);  // never longer again
  EXPECT_EQ(clip.frames(), kBlock / 2);
}

TEST(CapturedValue, RoundsToTheNearestStepAndHoldsTheRange) {
  const struct {
    float in;
    std::int16_t out;
  } cases[] = {{0.0f, 0},        {0.5f, 16384},    {-0.5f, -16384}, {1.0f, 32767},
               {-1.0f, -32768},  {1.7f, 32767},    {-3.0f, -32768}, {1.0f / 32768, 1},
               {0.4f / 32768, 0}, {std::nanf(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(capturedValue(c.in), c.out) << c.in;
}

// A recording kept as 16-bit is encoded to the bytes its float samples would give: the MP3 of
// a capture does not change with the way the clip holds it.
TEST(CapturedSamples, EncodesToTheBytesOfTheSameSamplesAsFloats) {
  const AudioClip tone = test::toneClip(1.5);
  AudioClip captured = capturedClip(tone.samples.size() + 44100 / 2);  // half a second unheard
  for (std::size_t i = 0; i < tone.samples.size(); ++i) captured.captured->set(i, capturedValue(tone.samples[i]));
  AudioClip floats = tone;
  floats.samples = readAll(captured);
  const auto fromCaptured = WavToMp3::ConvertWavToMp3(captured, 64);
  const auto fromFloats = WavToMp3::ConvertWavToMp3(floats, 64);
  ASSERT_TRUE(fromCaptured && fromFloats);
  EXPECT_EQ(*fromCaptured, *fromFloats);
}

// A folder of the test's own, gone when it ends.
class ScratchFolder {
 public:
  ScratchFolder() : path_(std::filesystem::path(testing::TempDir()) / ("capture-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  bool empty() const { return std::filesystem::is_empty(path_); }

 private:
  std::filesystem::path path_;
};

// A value for every sample that differs from its neighbours and from other blocks'.
std::int16_t pattern(std::size_t i) { return std::int16_t((i * 7919 + i / kBlock * 131) % 65536 - 32768); }

struct Spilled {
  AudioClip clip;
  std::vector<std::string> problems;
};

// `blocks` blocks and `tail` samples more written in order into a capture that keeps `window`
// blocks in memory.
void fill(Spilled& s, const std::filesystem::path& folder, std::size_t blocks, std::size_t tail, std::size_t window) {
  s.clip.captured.emplace(blocks * kBlock + tail, CaptureScratch{folder, window, [&s](const std::string& p) {
                                                                   s.problems.push_back(p);
                                                                 }});
  std::vector<std::int16_t> values(blocks * kBlock + tail);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = pattern(i);
  // In pieces the size a microphone hands over, as a capture writes.
  for (std::size_t at = 0; at < values.size(); at += 1000)
    s.clip.captured->write(at, std::span(values).subspan(at, std::min<std::size_t>(1000, values.size() - at)));
}

void expectReads(const AudioClip& clip, std::size_t from, std::size_t count, std::int16_t (*expected)(std::size_t)) {
  std::vector<float> out(count, 7.0f);
  clip.read(from, out);
  for (std::size_t i = 0; i < count; ++i)
    ASSERT_EQ(out[i], float(expected(from + i)) / 32768.0f) << "sample " << from + i;
}

// Five blocks and a part with two kept in memory: the two newest (the fifth and the part)
// stay, the four before go to the file.
TEST(CapturedSamplesMoved, ReadBackAsWrittenWhereverTheyAre) {
  ScratchFolder folder;
  Spilled s;
  fill(s, folder.path(), 5, 300, 2);
  const CapturedSamples& samples = *s.clip.captured;
  EXPECT_EQ(samples.heldBytes(), 2 * kBlock * sizeof(std::int16_t));
  EXPECT_EQ(samples.movedBytes(), 4 * kBlock * sizeof(std::int16_t));
  EXPECT_TRUE(folder.empty()) << "the scratch file has no name in the folder";
  EXPECT_TRUE(s.problems.empty());
  const struct {
    const char* name;
    std::size_t from, count;
  } cases[] = {{"within a moved block", 17, 5000},
               {"across two moved blocks", kBlock - 3, 9},
               {"from a moved block into memory", 4 * kBlock - 5000, 10000},
               {"within memory to the very end", 5 * kBlock, 300},
               {"the whole clip", 0, 5 * kBlock + 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectReads(s.clip, c.from, c.count, pattern);
  }
  // A copy holds its samples in memory and reads the same.
  const AudioClip copy = s.clip;
  EXPECT_EQ(copy.captured->movedBytes(), 0u);
  expectReads(copy, 0, copy.sampleCount(), pattern);
}

std::int16_t wrapped(std::size_t i) { return i >= 100 && i < kBlock + 50 ? std::int16_t(-7) : pattern(i); }

// A looping capture comes round to blocks it moved out: what it writes there is kept, and so
// is what it did not overwrite.
TEST(CapturedSamplesMoved, AWriteIntoAMovedBlockKeepsBoth) {
  ScratchFolder folder;
  Spilled s;
  fill(s, folder.path(), 4, 0, 2);
  const std::vector<std::int16_t> again(kBlock - 50, -7);
  s.clip.captured->write(100, again);
  EXPECT_EQ(s.clip.captured->heldBytes(), 2 * kBlock * sizeof(std::int16_t)) << "the window holds";
  expectReads(s.clip, 0, s.clip.sampleCount(), wrapped);
  EXPECT_TRUE(s.problems.empty());
}

TEST(CapturedSamplesMoved, KeepingFewerFramesKeepsWhatWasMoved) {
  ScratchFolder folder;
  Spilled s;
  fill(s, folder.path(), 5, 0, 2);
  s.clip.keepFrames(kBlock + 10);  // into the second block, moved out
  EXPECT_EQ(s.clip.frames(), kBlock + 10);
  EXPECT_EQ(s.clip.captured->heldBytes(), 0u);
  expectReads(s.clip, 0, s.clip.sampleCount(), pattern);
  // A write after that brings the block back and moves nothing it should not.
  s.clip.captured->set(kBlock + 3, -7);
  expectReads(s.clip, 0, kBlock + 3, pattern);
  EXPECT_EQ(s.clip.captured->at(kBlock + 3), -7);
}

// Without a place for the file, nothing is lost: the capture stays in memory and says so once.
TEST(CapturedSamplesMoved, AFolderThatCannotHoldTheFileKeepsAllInMemory) {
  ScratchFolder folder;
  const auto notAFolder = folder.path() / "file";
  std::ofstream(notAFolder) << "x";
  Spilled s;
  fill(s, notAFolder / "cache", 5, 300, 2);
  EXPECT_EQ(s.clip.captured->heldBytes(), 6 * kBlock * sizeof(std::int16_t));
  EXPECT_EQ(s.clip.captured->movedBytes(), 0u);
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_NE(s.problems[0].find("stays in memory"), std::string::npos) << s.problems[0];
  expectReads(s.clip, 0, s.clip.sampleCount(), pattern);
}

// An audio sink may pull on a thread of its own while the microphone writes and blocks go
// out to the file and come back under it.
TEST(CapturedSamplesMoved, ReadsWhileTheCaptureWritesAndMovesBlocks) {
  ScratchFolder folder;
  Spilled s;
  fill(s, folder.path(), 4, 0, 1);
  std::atomic<bool> written{false};
  std::thread reader([&] {
    do expectReads(s.clip, 0, s.clip.sampleCount(), pattern);
    while (!written && !testing::Test::HasFailure());
  });
  std::vector<std::int16_t> block(kBlock);
  // Round and round a looping clip, writing what it holds again.
  for (std::size_t round = 0; round < 100; ++round) {
    const std::size_t b = round % 4;
    for (std::size_t i = 0; i < kBlock; ++i) block[i] = pattern(b * kBlock + i);
    s.clip.captured->write(b * kBlock, block);
  }
  written = true;
  reader.join();
  EXPECT_TRUE(s.problems.empty());
}

}  // namespace
}  // namespace rehearse
