#pragma once
// Reports kept on the phone: one small JSON file per practice in the "reports" folder of the
// data folder, named by the practice's time so that names sort as the practices happened.
// A file that is not a report (cut short, edited, from another version) is skipped, never
// fatal. Beside the recording a VR practice leaves its source's speech for the report.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report/practice_report.h"

namespace rehearse::report {

constexpr const char* reportsFolderName = "reports";
// Beside "presentation0.mp3": the speech of the source the VR practice played.
constexpr const char* sourceSpeechFileName = "presentation0.source.json";

std::string toJson(const Report& report);
std::optional<Report> reportFromJson(const std::string& text);

// Nothing on success; otherwise what failed. Replaces a report of the same id whole.
std::optional<std::string> saveReport(const std::filesystem::path& dataFolder,
                                      const Report& report);
std::optional<Report> loadReport(const std::filesystem::path& dataFolder, const std::string& id);
// The readable reports, newest first.
std::vector<Report> listReports(const std::filesystem::path& dataFolder);

// The VR scene's call once it has decoded its voice track: `offset` is where the track's
// start lies on the recording's clock (positive when the recorder started first).
std::optional<std::string> keepSourceSpeech(const std::filesystem::path& dataFolder,
                                            const AudioClip& voiceTrack, double offset);
std::optional<std::string> saveSourceSpeech(const std::filesystem::path& dataFolder,
                                            const std::vector<Span>& speech, double offset);
struct SourceSpeech {
  std::vector<Span> speech;
  double offset = 0;
};
std::optional<SourceSpeech> loadSourceSpeech(const std::filesystem::path& dataFolder);

}  // namespace rehearse::report
