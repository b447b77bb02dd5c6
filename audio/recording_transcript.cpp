#include "core/checksum.h"
#include "audio/recording_transcript.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "audio/recording_file.h"

namespace rehearse {
namespace {

constexpr std::string_view kHeader = "rehearse transcript 1";
// An hour of speech is some ten thousand words; a file far larger is not a transcript.
constexpr std::uintmax_t kMostBytes = 4 * 1024 * 1024;

template <class T>
std::optional<T> number(std::string_view text, int base) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "frames 441000" gives "441000"; nothing when the line has another name.
std::optional<std::string_view> field(std::string_view line, std::string_view name) {
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ')
    return std::nullopt;
  return line.substr(name.size() + 1);
}

// A result is one line of the file.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::string transcriptFileName(int session) {
  return "presentation" + std::to_string(session) + ".txt";
}

std::uint64_t recordingChecksum(std::span<const std::uint8_t> bytes) { return fnv1a64(bytes); }

std::string formatTranscript(const RecordingTranscript& transcript) {
  std::ostringstream out;
  out << kHeader << "\nframes " << transcript.frames << "\nfnv1a64 " << std::hex
      << transcript.checksum << "\n";
  for (const auto& result : transcript.results) out << oneLine(result) << "\n";
  return out.str();
}

std::optional<RecordingTranscript> parseTranscript(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut off while it was written
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 3 || lines[0] != kHeader) return std::nullopt;
  auto frames = field(lines[1], "frames");
  auto checksum = field(lines[2], "fnv1a64");
  if (!frames || !checksum) return std::nullopt;
  RecordingTranscript out;
  auto f = number<std::size_t>(*frames, 10);
  auto c = number<std::uint64_t>(*checksum, 16);
  if (!f || !c) return std::nullopt;
  out.frames = *f;
  out.checksum = *c;
  for (std::size_t i = 3; i < lines.size(); ++i) out.results.emplace_back(lines[i]);
  return out;
}

bool writeTranscript(const std::filesystem::path& folder, int session,
                     const RecordingTranscript& transcript, std::string* error) {
  std::string text = formatTranscript(transcript);
  return writeFileReplacing(folder / transcriptFileName(session),
                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                            error);
}

std::optional<RecordingTranscript> matchingTranscript(const std::filesystem::path& folder,
                                                      int session,
                                                      std::span<const std::uint8_t> mp3) {
  const auto file = folder / transcriptFileName(session);
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMostBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto transcript = parseTranscript(text);
  if (!transcript || transcript->checksum != recordingChecksum(mp3)) return std::nullopt;
  return transcript;
}

}  // namespace rehearse
