/*
 * Turns practice reports, a source's speech spans and gaze spans into versioned JSON files under
 * the data folder, and reads them back. Writing goes through a JSON tree, which writeJson dumps
 * and puts in place with an atomic write; reading goes through a size check, a parse and then
 * checks on version and content. Saving functions return an error message, so an empty optional
 * means success, while loading ones return an empty optional when the file can't be used. Listing
 * and adoption both load the whole reports folder first and then look at the owner. No state is
 * held between calls: the files are the only memory.
 */
#include "report/report_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/atomic_file.h"
#include "core/json.h"
#include "report/voice_track.h"

namespace rehearse::report {
namespace {

// Readers accept this number alone, so raising it makes the files already on the phone unreadable
// unless the readers learn the old one too.
constexpr int formatVersion = 1;
// Far more than a report holds; a bigger file is not one of ours.
constexpr std::uintmax_t largestFile = 4 << 20;

// Bytes that are not valid UTF-8, in a transcript word for instance, are replaced; by default the
// library would throw on them.
std::string dumped(const nlohmann::json& tree) {
  return tree.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// These names are stored in files, so changing one makes earlier reports fail to load.
const char* kindName(PracticeKind kind) {
  switch (kind) {
    case PracticeKind::InterpretingVR: return "interpreting-vr";
    case PracticeKind::SpeakingVR: return "speaking-vr";
    // Leaves the switch to share the final return, which also serves a value outside the
    // enumeration.
    case PracticeKind::NonVR: break;
  }
  return "non-vr";
}

// Compares against kindName, so the spellings live in one place. A new kind has to join this list
// as well, or its reports would be saved but refused on loading.
std::optional<PracticeKind> kindFromName(const std::string& name) {
  for (PracticeKind k : {PracticeKind::NonVR, PracticeKind::InterpretingVR,
                         PracticeKind::SpeakingVR})
    if (name == kindName(k)) return k;
  return std::nullopt;
}

nlohmann::json spansJson(const std::vector<Span>& spans) {
  // Starts as an array so that no spans are written as [] and not as null.
  nlohmann::json out = nlohmann::json::array();
  for (const Span& s : spans) out.push_back({s.start, s.end});
  return out;
}

// A bad entry costs only itself: it is skipped and the rest are kept. A span of no length passes,
// one that ends before it starts does not. Order and overlap are not checked.
std::vector<Span> spansFrom(const Json& list) {
  std::vector<Span> out;
  for (std::size_t i = 0; i < list.count(); ++i) {
    if (!list[i][0].isNumber() || !list[i][1].isNumber()) continue;
    Span s{list[i][0].number(), list[i][1].number()};
    if (std::isfinite(s.start) && std::isfinite(s.end) && s.end >= s.start) out.push_back(s);
  }
  return out;
}

nlohmann::json gazeSpansJson(const std::vector<GazeSpan>& spans) {
  nlohmann::json out = nlohmann::json::array();
  for (const GazeSpan& g : spans) out.push_back({g.start, g.end, g.region});
  return out;
}

// Filters as spansFrom does and also drops a span without a region. The region's name is not held
// against a list, so one unknown here is kept.
std::vector<GazeSpan> gazeSpansFrom(const Json& list) {
  std::vector<GazeSpan> out;
  for (std::size_t i = 0; i < list.count(); ++i) {
    Json g = list[i];
    double start = g[0].number(), end = g[1].number();
    if (g[0].isNumber() && g[1].isNumber() && std::isfinite(start) && std::isfinite(end) &&
        end >= start && !g[2].string().empty())
      out.push_back({start, end, g[2].string()});
  }
  return out;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The size is asked before anything is read, so a huge file never reaches memory. A missing file
  // sets the error code and ends here too.
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size > largestFile) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path reportsFolder(const std::filesystem::path& dataFolder) {
  return dataFolder / reportsFolderName;
}

// Ids become file names: only the characters an id is made of, so no id leaves the folder.
bool isSafeId(const std::string& id) {
  // A dot or a slash fails the test, so "../x" is refused at its first character. The cast matters
  // because isalnum is undefined for negative char values.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  });
}

std::optional<std::string> writeJson(const std::filesystem::path& file,
                                     const nlohmann::json& tree) {
  std::error_code ec;
  // A folder that already exists is no error, so the first save and later ones take the same path.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  auto written = writeFileAtomically(file, dumped(tree));
  if (!written) return written.error().message;
  return std::nullopt;
}

// The keys here and in reportFromJson must change together. Optional figures are written only when
// present, and the reader takes a missing key as absent figures, so "not measured" stays apart
// from zero.
nlohmann::json reportTree(const Report& r) {
  nlohmann::json tree{{"version", formatVersion}, {"id", r.id}, {"owner", r.owner},
                      {"kind", kindName(r.kind)},
                      {"module", r.module},       {"exercise", r.exercise},
                      {"length", r.length},       {"speech", spansJson(r.speech)},
                      {"source", spansJson(r.source)}, {"missing", r.missing}};
  if (!r.transcript.empty()) {
    nlohmann::json words = nlohmann::json::array();
    for (const WordTiming& w : r.transcript) words.push_back({w.word, w.start, w.end});
    tree["transcript"] = words;
  }
  if (r.pauses)
    tree["pauses"] = {{"speakingTime", r.pauses->speakingTime},
                      {"phonationRatio", r.pauses->phonationRatio},
                      {"count", r.pauses->pauses},
                      {"mean", r.pauses->meanPause},
                      {"longest", r.pauses->longestPause}};
  if (r.words)
    tree["words"] = {{"words", r.words->words},
                     {"fillers", r.words->fillers},
                     {"perMinuteSpeaking", r.words->perMinuteSpeaking},
                     {"perMinuteOverall", r.words->perMinuteOverall},
                     {"fillersPer100", r.words->fillersPer100}};
  if (r.earVoice) {
    nlohmann::json lags = nlohmann::json::array();
    // A missing lag is written as null and not left out, so the others keep their positions.
    for (const auto& lag : r.earVoice->lags) lags.push_back(lag ? nlohmann::json(*lag) : nullptr);
    tree["earVoice"] = {{"lags", lags},
                        {"median", r.earVoice->median},
                        {"p90", r.earVoice->p90},
                        {"followedShare", r.earVoice->followedShare}};
  }
  if (r.voice)
    tree["voice"] = {{"pitchMedianHz", r.voice->pitchMedianHz},
                     {"pitchRangeSemitones", r.voice->pitchRangeSemitones},
                     {"pitchVariationSemitones", r.voice->pitchVariationSemitones},
                     {"monotone", r.voice->monotone},
                     {"loudnessMeanDbfs", r.voice->loudnessMeanDbfs},
                     {"loudnessSpreadDb", r.voice->loudnessSpreadDb}};
  if (r.gaze) {
    nlohmann::json shares = nlohmann::json::array();
    for (const GazeShare& s : r.gaze->shares) shares.push_back({{"region", s.region}, {"share", s.share}});
    tree["gaze"] = {{"shares", shares}};
  }
  // Points carry no time: a point's index times voiceLaneSeconds is its time on the timeline.
  // Rounding to tenths keeps this long list short in the file.
  nlohmann::json voiceLane = nlohmann::json::array();
  for (const VoicePoint& p : r.voiceLane)
    voiceLane.push_back({tenths(p.pitchHz), tenths(p.loudnessDbfs)});
  tree["voiceLane"] = voiceLane;
  tree["gazeLane"] = gazeSpansJson(r.gazeLane);
  return tree;
}

}  // namespace

std::string toJson(const Report& report) { return dumped(reportTree(report)); }

std::optional<Report> reportFromJson(const std::string& text) {
  Json tree = Json::parse(text);
  auto kind = kindFromName(tree["kind"].string());
  // Only version, kind and id can reject a whole report; what follows is read leniently. The id is
  // checked because it becomes a file name again when the report is saved.
  if (tree["version"].integer() != formatVersion || !kind || !isSafeId(tree["id"].string()))
    return std::nullopt;
  Report r;
  r.id = tree["id"].string();
  r.owner = tree["owner"].string();
  r.kind = *kind;
  r.module = tree["module"].integer();
  r.exercise = tree["exercise"].string();
  r.length = tree["length"].number();
  r.speech = spansFrom(tree["speech"]);
  r.source = spansFrom(tree["source"]);
  for (std::size_t i = 0; i < tree["transcript"].count(); ++i) {
    Json w = tree["transcript"][i];
    if (!w[0].string().empty() && w[1].isNumber() && w[2].isNumber())
      r.transcript.push_back({w[0].string(), w[1].number(), w[2].number()});
  }
  for (std::size_t i = 0; i < tree["missing"].count(); ++i)
    r.missing.push_back(tree["missing"][i].string());
  // The figures are filled by position, so the order of these reads has to follow the order of the
  // struct's fields.
  if (Json p = tree["pauses"]; p.exists())
    r.pauses = PauseFigures{p["speakingTime"].number(), p["phonationRatio"].number(),
                            p["count"].integer(), p["mean"].number(), p["longest"].number()};
  if (Json w = tree["words"]; w.exists())
    r.words = WordFigures{w["words"].integer(), w["fillers"].integer(),
                          w["perMinuteSpeaking"].number(), w["perMinuteOverall"].number(),
                          w["fillersPer100"].number()};
  if (Json e = tree["earVoice"]; e.exists()) {
    EarVoiceSpan span{{}, e["median"].number(), e["p90"].number(), e["followedShare"].number()};
    // Keeps an entry for each lag: 0.8, null, 1.2 comes back as three, the middle one empty.
    for (std::size_t i = 0; i < e["lags"].count(); ++i)
      span.lags.push_back(e["lags"][i].isNumber() ? std::optional(e["lags"][i].number())
                                                  : std::nullopt);
    r.earVoice = span;
  }
  if (Json v = tree["voice"]; v.exists())
    r.voice = VoiceFigures{v["pitchMedianHz"].number(), v["pitchRangeSemitones"].number(),
                           v["pitchVariationSemitones"].number(), v["monotone"].boolean(),
                           v["loudnessMeanDbfs"].number(), v["loudnessSpreadDb"].number()};
  if (Json g = tree["gaze"]; g.exists()) {
    // Set even if no share survives the checks, so a report with gaze data stays distinct from one
    // without.
    GazeFigures gaze;
    for (std::size_t i = 0; i < g["shares"].count(); ++i) {
      Json s = g["shares"][i];
      if (s["region"].string().empty() || !s["share"].isNumber()) continue;
      gaze.shares.push_back({s["region"].string(), s["share"].number()});
    }
    r.gaze = gaze;
  }
  // Nothing is skipped here, unlike the spans: dropping one point would move all later ones
  // earlier in time.
  for (std::size_t i = 0; i < tree["voiceLane"].count(); ++i) {
    Json p = tree["voiceLane"][i];
    r.voiceLane.push_back({p[0].number(), p[1].number()});
  }
  r.gazeLane = gazeSpansFrom(tree["gazeLane"]);
  return r;
}

std::optional<std::string> saveReport(const std::filesystem::path& dataFolder,
                                      const Report& report) {
  if (!isSafeId(report.id)) return "a report id of unexpected characters: " + report.id;
  return writeJson(reportsFolder(dataFolder) / (report.id + ".json"), reportTree(report));
}

std::optional<Report> loadReport(const std::filesystem::path& dataFolder, const std::string& id) {
  if (!isSafeId(id)) return std::nullopt;
  auto text = readSmallFile(reportsFolder(dataFolder) / (id + ".json"));
  if (!text) return std::nullopt;
  auto report = reportFromJson(*text);
  // The id inside must match the file's name. A copy of a.json named b.json is refused, so the
  // same report is not listed twice.
  if (!report || report->id != id) return std::nullopt;
  return report;
}

namespace {

// Every readable report on the phone, whoever it belongs to, newest first.
std::vector<Report> allReports(const std::filesystem::path& dataFolder) {
  std::vector<std::string> ids;
  std::error_code ec;
  // If the folder can't be opened, as before the first save, the error code is set and the loop
  // has nothing to walk.
  for (const auto& entry : std::filesystem::directory_iterator(reportsFolder(dataFolder), ec))
    if (entry.path().extension() == ".json") ids.push_back(entry.path().stem().string());
  // An ascending sort through reverse iterators leaves the largest id first, which is the newest
  // because ids sort by time.
  std::sort(ids.rbegin(), ids.rend());
  std::vector<Report> out;
  for (const std::string& id : ids)
    if (auto report = loadReport(dataFolder, id)) out.push_back(std::move(*report));
  return out;
}

}  // namespace

std::vector<Report> listReports(const std::filesystem::path& dataFolder, const std::string& owner) {
  std::vector<Report> out = allReports(dataFolder);
  // Ownerless reports match no user here, so they stay unlisted until adoptOwnerlessReports has
  // given them one.
  std::erase_if(out, [&](const Report& r) { return owner.empty() || r.owner != owner; });
  return out;
}

std::size_t adoptOwnerlessReports(const std::filesystem::path& dataFolder, const std::string& owner) {
  // Without this, ownerless reports would be rewritten still ownerless and counted as adopted.
  if (owner.empty()) return 0;
  std::size_t adopted = 0;
  for (Report& r : allReports(dataFolder)) {
    if (!r.owner.empty()) continue;
    r.owner = owner;
    // An empty result is success. A report whose save fails is not counted and can be adopted by a
    // later call. The file is rebuilt from the loaded Report, so entries the reader skipped are
    // gone from it afterwards.
    if (!saveReport(dataFolder, r)) ++adopted;
  }
  return adopted;
}

std::optional<std::string> saveSourceSpeech(const std::filesystem::path& dataFolder,
                                            const std::vector<Span>& speech, double offset) {
  return writeJson(dataFolder / sourceSpeechFileName,
                   {{"version", formatVersion}, {"offset", offset}, {"speech", spansJson(speech)}});
}

std::optional<std::string> keepSourceSpeech(const std::filesystem::path& dataFolder,
                                            const AudioClip& voiceTrack, double offset) {
  // The spans stay on the track's own clock; the offset is stored beside them, not added.
  return saveSourceSpeech(dataFolder, detectSpeech(voiceTrack), offset);
}

std::optional<SourceSpeech> loadSourceSpeech(const std::filesystem::path& dataFolder) {
  auto text = readSmallFile(dataFolder / sourceSpeechFileName);
  if (!text) return std::nullopt;
  Json tree = Json::parse(*text);
  if (tree["version"].integer() != formatVersion) return std::nullopt;
  // Spans come back unshifted: with an offset of 0.5, speech at 2 s in the track lies at 2.5 s in
  // the recording. An empty list is still a result, distinct from having no file.
  return SourceSpeech{spansFrom(tree["speech"]), tree["offset"].number()};
}

namespace {
const char* roomName(GazeRoom room) { return room == GazeRoom::Booth ? "booth" : "speaking"; }
}  // namespace

std::optional<std::string> saveGaze(const std::filesystem::path& dataFolder, const KeptGaze& gaze) {
  return writeJson(dataFolder / gazeFileName, {{"version", formatVersion},
                                               {"room", roomName(gaze.room)},
                                               {"spans", gazeSpansJson(gaze.spans)}});
}

std::optional<KeptGaze> loadGaze(const std::filesystem::path& dataFolder) {
  auto text = readSmallFile(dataFolder / gazeFileName);
  if (!text) return std::nullopt;
  Json tree = Json::parse(*text);
  std::string room = tree["room"].string();
  // Both names are tested because the choice below would otherwise turn an unknown room into
  // Speaking.
  if (tree["version"].integer() != formatVersion ||
      (room != roomName(GazeRoom::Booth) && room != roomName(GazeRoom::Speaking)))
    return std::nullopt;
  return KeptGaze{room == roomName(GazeRoom::Booth) ? GazeRoom::Booth : GazeRoom::Speaking,
                  gazeSpansFrom(tree["spans"])};
}

}  // namespace rehearse::report
