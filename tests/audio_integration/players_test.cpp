// The recording file as other players see it: the mpg123 command-line player, ffprobe and
// ffmpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"

namespace rehearse {
namespace {

namespace fs = std::filesystem;

class Players : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rehearse-audio-players-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const auto mp3 = WavToMp3::ConvertWavToMp3(test::toneClip(10.0), 64);
    ASSERT_TRUE(mp3);
    std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(mp3->data()), mp3->size());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file() const { return dir_ / "presentation0.mp3"; }

  fs::path dir_;
};

std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return text;
}

// The data chunk of a WAV file written by a player, in sample frames of 16-bit mono.
std::size_t wavFrames(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto data = bytes.find("data");
  if (data == std::string::npos) return 0;
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= std::uint32_t(std::uint8_t(bytes[data + 4 + i])) << (8 * i);
  return size / 2;
}

TEST_F(Players, Mpg123PlaysExactlyTheRecordedLength) {
  const fs::path wav = dir_ / "decoded.wav";
  output(std::string(MPG123_PLAYER) + " -q -w '" + wav.string() + "' '" + file().string() + "' 2>&1");
  EXPECT_EQ(wavFrames(wav), 441000u);
}

// ffprobe decodes every frame to count them; its duration is the frames' own, before the
// info frame's trimming, so it may exceed the recording by LAME's delay and padding.
TEST_F(Players, FfprobeSeesConstantBitRateMonoWithoutTags) {
  std::istringstream lines(output(std::string(FFPROBE) +
                                  " -v error -count_frames"
                                  " -show_entries stream=codec_name,sample_rate,channels,bit_rate,nb_read_frames"
                                  " -show_entries format=duration:format_tags -of default=nw=1 '" +
                                  file().string() + "'"));
  std::map<std::string, std::string> seen;
  std::string tags;
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    const auto key = line.substr(0, eq);
    if (key.rfind("TAG:", 0) == 0) tags += line + "\n";
    seen[key] = line.substr(eq + 1);
  }
  EXPECT_EQ(seen["codec_name"], "mp3");
  EXPECT_EQ(seen["sample_rate"], "44100");
  EXPECT_EQ(seen["channels"], "1");
  EXPECT_EQ(seen["bit_rate"], "64000");
  EXPECT_GE(std::stoi(seen["nb_read_frames"]), 441000 / 1152);
  EXPECT_GE(std::stod(seen["duration"]), 10.0);
  EXPECT_LE(std::stod(seen["duration"]), 10.0 + 3 * 1152 / 44100.0);
  EXPECT_EQ(tags, "");
}

// A second decoder that reads the info frame trims to the same exact length.
TEST_F(Players, FfmpegDecodesExactlyTheRecordedLength) {
  const fs::path wav = dir_ / "decoded.wav";
  output(std::string(FFMPEG) + " -v error -i '" + file().string() + "' -c:a pcm_s16le '" + wav.string() + "'");
  EXPECT_EQ(wavFrames(wav), 441000u);
}

}  // namespace
}  // namespace rehearse
