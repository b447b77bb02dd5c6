// The seeds made at build time rather than committed: for the decoder targets, a short MP3 of
// each channel layout and rate family the app meets and pictures of each kind the picture
// decoder takes or refuses on its header; for the reader and controller targets, the sample
// content the development service serves and the app's own scenes, as they stand in the
// source tree (so the seeds follow them).
//
//   make_fuzz_seeds SOURCE_DIR OUTDIR    writes OUTDIR/<target>/...
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>

#include "audio/wav_to_mp3.h"
#include "test_images.h"

namespace {

using namespace rehearse;

void write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

// A quarter of a second of a tone: long enough for an info frame and a few audio frames.
AudioClip tone(int channels, int rate) {
  AudioClip clip;
  clip.channels = channels;
  clip.frequency = rate;
  const int frames = rate / 4;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      clip.samples.push_back(0.4f * float(std::sin(2 * std::numbers::pi * 440 * (c + 1) * f / rate)));
  return clip;
}

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const std::filesystem::path& file, const std::string& text) { write(file, std::vector<std::uint8_t>(text.begin(), text.end())); }

// The controller targets take several replies in one input, separated by a line "%%".
void textSeeds(const std::filesystem::path& source, const std::filesystem::path& out) {
  const auto content = source / "tools" / "sample-content";
  for (auto& entry : std::filesystem::directory_iterator(content))
    if (entry.path().extension() == ".json") write(out / "json_reader" / entry.path().filename(), read(entry.path()));
  write(out / "interpreting_catalogue" / "sample-content",
        read(content / "interpreting_new.json") + "\n%%\n" + read(content / "interpreting_questionnaire.json") +
            "\n%%\n" + read(content / "interpreting_survey.json") + "\n%%\n\x01\x05\x02\x07\x03");
  write(out / "speaking_catalogue" / "sample-content",
        read(content / "speaking.json") + "\n%%\n" + read(content / "speaking_questionnaire.json") +
            "\n%%\n" + read(content / "speaking_survey.json") + "\n%%\n\x01\x04\x02\x06\x03");
  write(out / "legacy_timing" / "sample-content", read(content / "practice_scene.json") + "\n%%\n\x01\x02");
  // A reply nested far past the reader's limit, as a hostile service would send it: such a
  // reply once overflowed the stack when its tree was written back for the log.
  std::string deep;
  for (int i = 0; i < 30000; ++i) deep += "[";
  for (int i = 0; i < 30000; ++i) deep += "]";
  write(out / "json_reader" / "deep-arrays", deep);
  const std::string deepReply = R"({"status_message": "ok", "timeCode": )" + deep + "}";
  for (auto target : {"sign_in", "profile", "interpreting_catalogue", "speaking_catalogue", "legacy_timing",
                      "practice_record", "saved_records"})
    write(out / target / "deep-reply", deepReply);
  for (auto& entry : std::filesystem::directory_iterator(source / "assets" / "scenes"))
    if (entry.path().extension() == ".json") write(out / "scene_loader" / entry.path().filename(), read(entry.path()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_fuzz_seeds SOURCE_DIR OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[2];
  textSeeds(argv[1], out);
  struct Layout {
    int channels, rate, kbps;
  };
  for (auto [channels, rate, kbps] : {Layout{1, 44100, 64}, Layout{2, 48000, 128}, Layout{1, 16000, 32},
                                      Layout{1, 8000, 8}}) {
    std::string error;
    auto mp3 = WavToMp3::ConvertWavToMp3(tone(channels, rate), kbps, &error);
    if (!mp3) {
      std::cerr << "make_fuzz_seeds: " << error << "\n";
      return 1;
    }
    write(out / "mp3_decoder" / (std::to_string(channels) + "ch-" + std::to_string(rate) + ".mp3"), *mp3);
  }
  const auto pictures = out / "picture_decoder";
  write(pictures / "small.png", test::samplePng());
  write(pictures / "small.jpg", test::sampleJpeg());
  write(pictures / "small.bmp", test::sampleBmp());
  write(pictures / "plain-64.png", test::plainPng(64, 48));
  write(pictures / "declares-16000.png", test::pngDeclaring(16000, 16000));
  write(pictures / "declares-5000.jpg", test::jpegDeclaring(5000, 100));
  return 0;
}
