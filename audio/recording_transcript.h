#pragma once
// The transcript that travels beside a recording file: "presentation" + session + ".txt",
// written once the recording's own transcription (made while it was captured) has finished.
// It names the recording it belongs to by length and by a checksum of the MP3 file's bytes,
// so that whoever uploads the recording later can take the transcript instead of decoding and
// transcribing the file again, and can tell a transcript left by an earlier recording. The
// recogniser's words travel with it, with their timings, for the practice report; a file of
// the first version has none.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech_recognizer.h"

namespace rehearse {

struct RecordingTranscript {
  std::size_t frames = 0;            // the recording's length in samples per channel
  std::uint64_t checksum = 0;        // recordingChecksum of the MP3 file
  std::vector<std::string> results;  // the recogniser's final results, in order
  // Every result's words in order; none when the file did not keep them.
  std::optional<std::vector<WordTiming>> words = std::nullopt;
  bool operator==(const RecordingTranscript&) const = default;
};

std::string transcriptFileName(int session);

// FNV-1a, 64 bits: tells recordings apart, not a guard against anyone forging one.
std::uint64_t recordingChecksum(std::span<const std::uint8_t> bytes);

std::string formatTranscript(const RecordingTranscript& transcript);
// Nothing for a text that is not a transcript file of this version.
std::optional<RecordingTranscript> parseTranscript(std::string_view text);

// Replaces the session's transcript file whole; false, with the reason, when it cannot.
bool writeTranscript(const std::filesystem::path& folder, int session,
                     const RecordingTranscript& transcript, std::string* error);

// The session's transcript when it was made for exactly the MP3 bytes given; nothing when it
// is missing, unreadable, too large to be one, or left by another recording.
std::optional<RecordingTranscript> matchingTranscript(const std::filesystem::path& folder,
                                                      int session,
                                                      std::span<const std::uint8_t> mp3);

}  // namespace rehearse
