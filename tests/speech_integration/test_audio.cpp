/*
 * Reads 16-bit recordings into float clips, resamples and joins clips in memory, and writes them
 * out as WAV. The file extension picks the way in, and both ways end in fromPcm16, so what is read
 * is mono with samples scaled by 32767. Writing uses the same scale, which lets the command line
 * decoder hear the audio that the app's recogniser gets.
 */
#include "test_audio.h"

#include "word_error_rate.h"

#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace rehearse::test_audio {

namespace {

std::vector<char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// memcpy, because a chunk's size can lie at an address that is not aligned for a 32-bit read. The
// bytes are taken in the host's order, which matches the file's on a little-endian machine.
std::uint32_t le32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

AudioClipPtr fromPcm16(const std::string& name, const char* data, std::size_t bytes, int rate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = 1;
  clip->frequency = rate;
  // An odd last byte is left out: 5 bytes give 2 samples.
  clip->samples.resize(bytes / 2);
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    std::int16_t s;
    std::memcpy(&s, data + 2 * i, 2);
    clip->samples[i] = float(s) / 32767.0f;
  }
  return clip;
}

AudioClipPtr fromWav(const std::string& path, const std::vector<char>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
    throw std::runtime_error(path + " is not a WAV file");
  int rate = 0;
  // Walks the chunks after the 12-byte RIFF header. Each has a 4-byte name and a 4-byte size
  // before its body, and chunks other than "fmt " and "data" are stepped over.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = le32(bytes.data() + at + 4);
    const char* body = bytes.data() + at + 8;
    if (!std::memcmp(bytes.data() + at, "fmt ", 4)) {
      std::int16_t channels, bits;
      std::memcpy(&channels, body + 2, 2);
      std::memcpy(&bits, body + 14, 2);
      if (channels != 1 || bits != 16) throw std::runtime_error(path + " is not 16-bit mono");
      // Kept for the data chunk, which comes after this one in a WAV file.
      rate = int(le32(body + 4));
    } else if (!std::memcmp(bytes.data() + at, "data", 4)) {
      // A size larger than the rest of the file is cut to what is there: with the chunk at 36 in a
      // file of 544 bytes, at most 500 bytes are read.
      std::size_t length = std::min<std::size_t>(size, bytes.size() - at - 8);
      return fromPcm16(path, body, length, rate);
    }
    // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  throw std::runtime_error(path + " has no data");
}

}  // namespace

// The order matters to callers that pick by position: index 5 is cards/001.wav, and an entry added
// before it would shift that choice.
std::vector<std::string> recordingFiles() {
  const std::string data = REHEARSE_POCKETSPHINX_TESTDATA;
  std::vector<std::string> out;
  for (int n : {870, 880, 890, 920, 930})
    out.push_back(data + "/librivox/sense_and_sensibility_01_austen_64kb-0" + std::to_string(n) + ".wav");
  for (int n = 1; n <= 5; ++n) out.push_back(data + "/cards/00" + std::to_string(n) + ".wav");
  for (const char* raw : {"goforward.raw", "numbers.raw", "something.raw"}) out.push_back(data + "/" + raw);
  return out;
}

std::vector<TranscribedRecording> transcribedRecordings() {
  const std::string data = REHEARSE_POCKETSPHINX_TESTDATA;
  std::vector<TranscribedRecording> out;
  // Both sets are .wav files, so the list can go to batchHypotheses, which takes one extension per
  // call. Within a set the files come in the order of their ids, as the map sorts them.
  for (auto [set, list] : {std::pair{"librivox", "transcription"}, std::pair{"cards", "cards.transcription"}}) {
    std::string dir = data + "/" + set;
    for (const auto& [id, text] : test_speech::readTranscriptions(dir + "/" + list))
      out.push_back({dir + "/" + id + ".wav", text});
  }
  return out;
}

AudioClipPtr readRecording(const std::string& path) {
  std::vector<char> bytes = readBytes(path);
  // A raw file has no header to give its rate, so the rate is fixed here.
  if (path.ends_with(".raw")) return fromPcm16(path, bytes.data(), bytes.size(), 16000);
  return fromWav(path, bytes);
}

void writeWav(const std::string& path, const AudioClip& clip) {
  auto put32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); };
  auto put16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); };
  std::uint32_t dataBytes = std::uint32_t(clip.frames() * 2);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the fmt chunk, 8 for the data
  // chunk's header, then the samples. 100 frames make 200 data bytes and a size of 236.
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, std::uint32_t(clip.frequency));
  put32(out, std::uint32_t(clip.frequency * 2));
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (std::size_t f = 0; f < clip.frames(); ++f) {
    // The first channel of each frame is written, in line with the one channel in the header.
    float s = clip.samples[f * std::size_t(clip.channels)];
    // Clamped before scaling, so 1.2 becomes 32767 and does not wrap round. Rounding gives back
    // the 16-bit value that was read, except -32768, which comes out as -32767.
    auto pcm = std::int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f));
    put16(out, std::uint16_t(pcm));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

AudioClipPtr resampled(const AudioClip& clip, int rate) {
  auto out = std::make_shared<AudioClip>();
  out->name = clip.name;
  out->channels = 1;
  out->frequency = rate;
  double ratio = double(rate) / clip.frequency;
  // Rounded up to leave room for the last sample: 1001 samples from 16000 to 44100 Hz come to
  // 2759.006, so 2760 are reserved. The later resize cuts this to what soxr made.
  out->samples.resize(std::size_t(std::ceil(clip.samples.size() * ratio)));
  std::size_t made = 0;
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  // The length is given as samples of one channel, so the clip must be mono.
  soxr_error_t error = soxr_oneshot(clip.frequency, rate, 1, clip.samples.data(), clip.samples.size(),
                                    nullptr, out->samples.data(), out->samples.size(), &made,
                                    nullptr, &quality, nullptr);
  if (error) throw std::runtime_error(std::string("soxr: ") + error);
  out->samples.resize(made);
  return out;
}

AudioClipPtr joined(const std::vector<AudioClipPtr>& clips, double silenceSeconds) {
  auto out = std::make_shared<AudioClip>();
  out->name = "joined";
  out->channels = 1;
  // Samples are copied as they are, so the clips must share the first one's rate. An empty list
  // gives an empty clip at 16000 Hz.
  out->frequency = clips.empty() ? 16000 : clips.front()->frequency;
  std::size_t gap = std::size_t(silenceSeconds * out->frequency);
  for (const auto& clip : clips) {
    out->samples.insert(out->samples.end(), clip->samples.begin(), clip->samples.end());
    out->samples.insert(out->samples.end(), gap, 0.0f);
  }
  return out;
}

}  // namespace rehearse::test_audio
