/*
 * Keeps a recording's transcript as line-based text and gives it back only for the MP3 bytes it
 * was made from. Writing turns the struct into text and replaces the session's file in one call.
 * Reading limits the file size, parses strictly, then compares the stored checksum with that of
 * the bytes at hand. The formatter and the parser must change together, since a line out of place
 * makes the whole file count as no transcript.
 */
#include "audio/recording_transcript.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "audio/recording_file.h"

namespace rehearse {
namespace {

// The first version kept the results only; the second keeps their words too.
constexpr std::string_view kHeader = "rehearse transcript 1";
constexpr std::string_view kHeaderWithWords = "rehearse transcript 2";
// An hour of speech is some ten thousand words; a file far larger is not a transcript.
constexpr std::uintmax_t kMostBytes = 4 * 1024 * 1024;

// The whole text has to be the number: "12x" stops short of the end and gives nothing, as do empty
// text and a value too large for T.
template <class T>
std::optional<T> number(std::string_view text, int base) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "frames 441000" gives "441000"; nothing when the line has another name.
std::optional<std::string_view> field(std::string_view line, std::string_view name) {
  // The space check keeps "framesize 5" from passing as "frames".
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ')
    return std::nullopt;
  return line.substr(name.size() + 1);
}

// Shortest text that reads back as the same double.
std::string exactText(double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : "0";
}

std::optional<double> decimal(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "0.5 0.92 hello": start, end and the word, which is the rest of the line.
std::optional<WordTiming> wordFrom(std::string_view line) {
  auto first = line.find(' ');
  // Without a first space the second is npos too, so one test covers both. In the example above
  // the spaces are at 3 and 8, which makes the end time the four characters from 4.
  auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto start = decimal(line.substr(0, first));
  auto end = decimal(line.substr(first + 1, second - first - 1));
  if (!start || !end) return std::nullopt;
  return WordTiming{std::string(line.substr(second + 1)), *start, *end};
}

// A result is one line of the file.
std::string oneLine(std::string text) {
  // A line break left inside a text would add a line and put the counted sections out of step.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::string transcriptFileName(int session) {
  return "presentation" + std::to_string(session) + ".txt";
}

// 64-bit FNV-1a, wrapping on overflow. Saved transcripts hold its value, so a change here would
// stop them from matching their recordings.
std::uint64_t recordingChecksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

std::string formatTranscript(const RecordingTranscript& transcript) {
  std::ostringstream out;
  // Only the checksum is hexadecimal; without the return to decimal, a count of 12 would be
  // written as "c" and refused on reading.
  out << (transcript.words ? kHeaderWithWords : kHeader) << "\nframes " << transcript.frames
      << "\nfnv1a64 " << std::hex << transcript.checksum << std::dec << "\n";
  if (!transcript.words) {
    for (const auto& result : transcript.results) out << oneLine(result) << "\n";
    return out.str();
  }
  out << "results " << transcript.results.size() << "\n";
  for (const auto& result : transcript.results) out << oneLine(result) << "\n";
  out << "words " << transcript.words->size() << "\n";
  for (const WordTiming& w : *transcript.words)
    out << exactText(w.start) << ' ' << exactText(w.end) << ' ' << oneLine(w.word) << "\n";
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
  // The first three lines are fixed: header, frames, checksum. In the older form every line after
  // them is a result, possibly none.
  bool withWords = !lines.empty() && lines[0] == kHeaderWithWords;
  if (lines.size() < 3 || (lines[0] != kHeader && !withWords)) return std::nullopt;
  auto frames = field(lines[1], "frames");
  auto checksum = field(lines[2], "fnv1a64");
  if (!frames || !checksum) return std::nullopt;
  RecordingTranscript out;
  auto f = number<std::size_t>(*frames, 10);
  auto c = number<std::uint64_t>(*checksum, 16);
  if (!f || !c) return std::nullopt;
  out.frames = *f;
  out.checksum = *c;
  if (!withWords) {
    for (std::size_t i = 3; i < lines.size(); ++i) out.results.emplace_back(lines[i]);
    return out;
  }
  // Counted sections, so that no result text can pass for the words' heading.
  std::size_t at = 3;
  auto section = [&](std::string_view name) -> std::optional<std::size_t> {
    if (at >= lines.size()) return std::nullopt;
    auto count = field(lines[at++], name);
    auto n = count ? number<std::size_t>(*count, 10) : std::nullopt;
    // A count may not exceed the lines left after its heading, which keeps the loops below within
    // `lines`.
    if (!n || *n > lines.size() - at) return std::nullopt;
    return n;
  };
  auto results = section("results");
  if (!results) return std::nullopt;
  for (std::size_t i = 0; i < *results; ++i) out.results.emplace_back(lines[at++]);
  auto words = section("words");
  // The words must use up the file exactly; a line left over refuses it.
  if (!words || at + *words != lines.size()) return std::nullopt;
  // Set even for zero words, so that an empty list stays distinct from a transcript without words.
  out.words.emplace();
  for (std::size_t i = 0; i < *words; ++i) {
    auto word = wordFrom(lines[at++]);
    if (!word) return std::nullopt;
    out.words->push_back(std::move(*word));
  }
  return out;
}

// The caller fills in the checksum beforehand; it is written as given.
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
  // A missing file ends here through `ec`, and an oversized one before any of it is read.
  if (ec || size > kMostBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto transcript = parseTranscript(text);
  // The file name depends on the session alone, so the checksum is what rejects a transcript left
  // from other audio of that session.
  if (!transcript || transcript->checksum != recordingChecksum(mp3)) return std::nullopt;
  return transcript;
}

}  // namespace rehearse
