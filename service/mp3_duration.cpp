/*
 * Adds up the playing time of an MPEG audio file by walking its frames. The whole file is read
 * into memory, a leading ID3v2 tag is skipped, and each header that parses gives both the frame's
 * duration and the distance to the next header.
 */
#include "service/mp3_duration.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace rehearse::service {
namespace {

struct Frame {
  std::size_t bytes = 0;
  double seconds = 0;
};

// kbps by [MPEG-1 or not][layer index 1..3][bitrate index]
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

// Reads h[0] to h[2], and frame is meaningful only when this returns true. FF FB 90 is MPEG-1
// layer III at 128 kbps and 44100 Hz: 144 * 128000 / 44100 gives 417 bytes and 1152 / 44100 about
// 0.026 seconds.
bool parseFrame(const std::uint8_t* h, Frame& frame) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  int bitrateIndex = h[2] >> 4;
  int rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return false;
  bool mpeg1 = version == 3;
  int layerNumber = 4 - layer;
  int kbps = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex];
  // The table holds MPEG-1 rates; MPEG-2 halves them and 2.5 quarters them, so 44100 becomes 22050
  // or 11025.
  int rate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  int padding = (h[2] >> 1) & 1;
  int samples = layerNumber == 1 ? 384 : (layerNumber == 3 && !mpeg1) ? 576 : 1152;
  if (layerNumber == 1)
    frame.bytes = static_cast<std::size_t>((12 * kbps * 1000 / rate + padding) * 4);
  else
    frame.bytes = static_cast<std::size_t>(samples / 8 * kbps * 1000 / rate + padding);
  frame.seconds = static_cast<double>(samples) / rate;
  return frame.bytes > 4;
}

std::size_t id3v2Size(const std::vector<std::uint8_t>& data) {
  if (data.size() < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
  // The size has seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. It excludes the ten-byte
  // header and the optional ten-byte footer, which are added below.
  std::size_t size = (std::size_t{data[6]} << 21) | (std::size_t{data[7]} << 14) |
                     (std::size_t{data[8]} << 7) | std::size_t{data[9]};
  return 10 + size + ((data[5] & 0x10) ? 10 : 0);
}

}  // namespace

double mp3DurationSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  double seconds = 0;
  std::size_t at = id3v2Size(data);
  while (at + 4 <= data.size()) {
    Frame frame;
    // A frame cut off by the end of the file is not counted.
    if (parseFrame(&data[at], frame) && at + frame.bytes <= data.size()) {
      seconds += frame.seconds;
      at += frame.bytes;
    } else {
      ++at;  // resynchronise on the next header
    }
  }
  return seconds;
}

}  // namespace rehearse::service
