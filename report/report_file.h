#pragma once
// Reports kept on the phone: one small JSON file per practice in the "reports" folder of the
// data folder, named by the practice's time so that names sort as the practices happened.
// A file that is not a report (cut short, edited, from another version) is skipped, never
// fatal. Each report names the user who practised, and only that user lists it; signing out
// leaves it. Beside the recording a VR practice leaves its source's speech for the report.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report/gaze.h"
#include "report/practice_report.h"

namespace rehearse::report {

constexpr const char* reportsFolderName = "reports";
// Beside "presentation0.mp3": the speech of the source the VR practice played.
constexpr const char* sourceSpeechFileName = "presentation0.source.json";
// Beside it too: where the speaker looked while it recorded.
constexpr const char* gazeFileName = "presentation0.gaze.json";

std::string toJson(const Report& report);
std::optional<Report> reportFromJson(const std::string& text);

// Nothing on success; otherwise what failed. Replaces a report of the same id whole.
std::optional<std::string> saveReport(const std::filesystem::path& dataFolder,
                                      const Report& report);
std::optional<Report> loadReport(const std::filesystem::path& dataFolder, const std::string& id);
// The readable reports of `owner`, newest first; none for an empty owner.
std::vector<Report> listReports(const std::filesystem::path& dataFolder, const std::string& owner);
// Reports written before they named their owner go to the first user who lists reports on
// this phone after the update, most likely the one who made them; they are rewritten with that
// owner, so nobody else ever lists them. The number adopted.
std::size_t adoptOwnerlessReports(const std::filesystem::path& dataFolder, const std::string& owner);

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

struct KeptGaze {
  GazeRoom room = GazeRoom::Speaking;
  std::vector<GazeSpan> spans;
};
std::optional<std::string> saveGaze(const std::filesystem::path& dataFolder, const KeptGaze& gaze);
std::optional<KeptGaze> loadGaze(const std::filesystem::path& dataFolder);

}  // namespace rehearse::report
