#pragma once
// The report of one practice, worked out on the phone from the recording, the recogniser's
// words and, for an interpreting practice, the source's speech: how much and how fluently the
// user spoke, how fast, how many fillers, and how far the interpretation lagged the source.
// Each figure that cannot be worked out is absent, and `missing` says why in a word the
// panel turns into the user's language.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/speech_recognizer.h"
#include "report/voice_activity.h"

namespace rehearse::report {

// The lag after which an interpretation has lost the passage it follows.
constexpr double followedWithinSeconds = 10;

struct PauseFigures {
  double speakingTime = 0;     // seconds of speech
  double phonationRatio = 0;   // speaking time over the recording's length
  int pauses = 0;
  double meanPause = 0;        // seconds; 0 without pauses
  double longestPause = 0;
  bool operator==(const PauseFigures&) const = default;
};

struct WordFigures {
  int words = 0;               // fillers not counted
  int fillers = 0;
  double perMinuteSpeaking = 0;  // words over speaking time
  double perMinuteOverall = 0;   // words over the recording's length
  double fillersPer100 = 0;      // fillers per 100 words
  bool operator==(const WordFigures&) const = default;
};

struct EarVoiceSpan {
  std::vector<std::optional<double>> lags;  // per source segment; none when never followed
  double median = 0;                        // of the lags there are
  double p90 = 0;
  double followedShare = 0;                 // segments followed within followedWithinSeconds
  bool operator==(const EarVoiceSpan&) const = default;
};

// How the voice sounded over the speaking time: its pitch in semitones, so a low voice and a
// high one are judged alike, and its loudness in dB of full scale.
struct VoiceFigures {
  double pitchMedianHz = 0;
  double pitchRangeSemitones = 0;      // 5th to 95th percentile of voiced frames
  double pitchVariationSemitones = 0;  // standard deviation over the speaking time
  bool monotone = false;               // variation below monotoneBelowSemitones
  double loudnessMeanDbfs = 0;         // speech frames only
  double loudnessSpreadDb = 0;         // standard deviation of speech frames' RMS dBFS
  bool operator==(const VoiceFigures&) const = default;
};

// Where the speaker looked: the share of the talk spent on each region of the room.
struct GazeShare {
  std::string region;
  double share = 0;
  bool operator==(const GazeShare&) const = default;
};
struct GazeFigures {
  std::vector<GazeShare> shares;
  bool operator==(const GazeFigures&) const = default;
};

// The timeline's lanes of the voice and the gaze.
struct VoicePoint {
  double pitchHz = 0;  // 0 where the voice was not voiced
  double loudnessDbfs = 0;
  bool operator==(const VoicePoint&) const = default;
};
struct GazeSpan {
  double start = 0;  // seconds on the recording's clock
  double end = 0;
  std::string region;
  bool operator==(const GazeSpan&) const = default;
};

// Why a figure is absent.
namespace missing {
inline const std::string noSpeech = "no-speech";      // nothing heard in the recording
inline const std::string noWords = "no-words";        // the recogniser returned no words
// The recording's words were not kept with it (a transcript of an older version).
inline const std::string noWordTimings = "no-word-timings";
inline const std::string notEnglish = "not-english";  // the recogniser knows English only
inline const std::string noSource = "no-source";      // the source's speech is not known
inline const std::string noPitch = "no-pitch";        // speech, but no frame of it voiced
}  // namespace missing

enum class PracticeKind { NonVR, InterpretingVR, SpeakingVR };

struct Report {
  std::string id;        // the practice's time, also its file name
  std::string owner;     // the user id of who practised; empty in a report from before owners
  PracticeKind kind = PracticeKind::NonVR;
  int module = 0;
  std::string exercise;
  double length = 0;               // seconds of recording
  std::vector<Span> speech;        // the user's, on the recording's clock
  std::vector<Span> source;        // the source's, on the recording's clock
  // The recogniser's words as heard, fillers included; none where no word figures are given.
  std::vector<WordTiming> transcript;
  std::optional<PauseFigures> pauses;
  std::optional<WordFigures> words;
  std::optional<EarVoiceSpan> earVoice;
  std::optional<VoiceFigures> voice;
  std::optional<GazeFigures> gaze;
  std::vector<VoicePoint> voiceLane;  // a point every voiceLaneSeconds
  std::vector<GazeSpan> gazeLane;
  std::vector<std::string> missing;
  bool operator==(const Report&) const = default;
};

// What a report needs of a recording's sound (report/heard_voice.h works it out): its length
// and the level and pitch of every 10 ms frame.
struct HeardVoice {
  double length = 0;  // seconds
  std::vector<double> levels;
  std::vector<double> pitches;
};

// What a report is worked out from; the clip is shared, never copied.
struct ReportInput {
  std::string id;
  std::string owner;
  PracticeKind kind = PracticeKind::NonVR;
  int module = 0;
  std::string exercise;
  AudioClipPtr recording;
  // The recording's sound as it was heard while it recorded or read back from its file; when
  // it is given, `recording` is not read.
  std::optional<HeardVoice> voice;
  std::vector<WordTiming> words;
  // False when the recording's words are not known at all, which is not the same as none.
  bool wordsKnown = true;
  bool english = true;
  // The source's speech on its own clock and where its start lies on the recording's; no
  // value for a practice without a source or one whose source could not be read.
  std::optional<std::vector<Span>> source;
  double sourceOffset = 0;
  // Where the speaker looked, on the recording's clock, in a VR room; none elsewhere.
  std::vector<GazeSpan> gaze;
};

// Of values in any order, at least one; reorders them.
double quantile(std::span<double> values, double q);
PauseFigures pauseFigures(std::span<const Span> speech, double length);
bool isFiller(const std::string& word);
WordFigures wordFigures(std::span<const WordTiming> words, double speakingTime, double length);
EarVoiceSpan earVoiceSpan(std::span<const Span> source, std::span<const Span> interpretation);
std::vector<Span> shifted(std::span<const Span> spans, double by);

Report computeReport(const ReportInput& input);

}  // namespace rehearse::report
