/*
 * Turns a finished practice report into the wording that the report panel and "My reports" put on
 * screen, in English, Traditional Chinese or Simplified Chinese. A language code picks one
 * constant table of phrases, and the functions fill its printf formats with the report's figures.
 * No state is kept between calls, so the caller passes the language again and asks for the texts
 * anew when it changes. Figures that a report lacks are left out of the text, and the notes give
 * the reasons that the report recorded. The layout code measures several of these strings to place
 * what follows them, so their line breaks affect the panel as well as the wording.
 */
#include "interpreting/practice_report_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/utc_time.h"

namespace rehearse::report_texts {
namespace {

using report::Report;

// The three tables below fill this struct by position, so a new member needs its text at the same
// place in all of them; neighbouring strings share a type, and a swapped pair would still compile.
// A format must take the same conversions in the same order in each language, because the
// arguments are passed in one fixed order.
struct Phrases {
  Labels labels;
  const char* kinds[3];    // non-VR, interpreting VR, speaking VR
  const char* speaking;    // speaking time, length, share
  const char* pauses;      // count, mean, longest
  const char* noPauses;
  const char* pace;        // per minute speaking, overall
  const char* fillers;     // count, per 100 words
  const char* span;        // median, 90th percentile
  const char* followed;    // followed, segments, share
  const char* notFollowed;
  // Keyed by the reasons a report lists as missing; the value is the sentence shown for that
  // reason.
  std::map<std::string, const char*> missing;
  const char* exercise;      // module, module, exercise, level
  const char* levels[2];     // elementary, advanced
  // This array and the two after it are indexed by the integer value of report::Figure, so their
  // order has to follow that enumeration.
  const char* figureNames[6];
  // Passed as an argument to the aim format, not used as a format, which is why a percent sign is
  // single here but doubled in the formats above.
  const char* units[6];
  const char* shortUnits[6];  // beside a card's large value
  // %g drops trailing zeros, so limits of 2 and 4.5 print as "2–4.5".
  const char* aim;           // low, high, unit
  const char* verdicts[3];   // below, within, above
  const char* filler;        // a recogniser's filler token
  const char* pause;         // seconds
};

const Phrases english{
    {"Practice report", "Blue: source · Green: you · Red: your pauses\nBelow: your loudness and pitch, and where you looked (green: audience or stage, blue: slides or notes, amber: down)", "Close", "My reports",
     "No reports yet: they appear here after each practice.", "My reports", "What you said"},
    {"Non-VR practice", "VR practice", "Public speaking"},
    "Speaking time: %.1f s of %.1f s (%.0f%%)",
    "Pauses: %d, mean %.2f s, longest %.2f s",
    "Pauses: none",
    "Pace: %.0f words/min while speaking, %.0f overall",
    "Fillers: %d (%.1f per 100 words)",
    "Ear-voice span: median %.1f s, 90th percentile %.1f s",
    "Followed within 10 s: %d of %d source segments (%.0f%%)",
    "The interpretation never followed the source.",
    {{report::missing::noSpeech, "No speech was heard in the recording."},
     {report::missing::noWords, "No words were recognised, so pace and fillers are not shown."},
     {report::missing::notEnglish, "Pace and fillers are counted for English recordings only."},
     {report::missing::noWordTimings,
      "The recognised words were not kept with this recording, so pace and fillers are not "
      "shown."},
     {report::missing::noSource,
      "The source's speech could not be read, so there is no ear-voice span."},
     {report::missing::noPitch, "No voiced speech was found to measure the pitch."}},
    "Module %d · Ex. %d.%d · %s",
    {"Elementary", "Advanced"},
    {"Pace", "Pauses", "Fillers", "Ear-voice span", "Pitch variation", "Looking at the audience"},
    {"words/min", "per min", "per 100 words", "s", "semitones", "% of the talk"},
    {"wpm", "/min", "/100 words", "s", "semitones", "%"},
    "Aim: %g–%g %s",
    {"Below the range", "In range", "Above the range"},
    "[filler]",
    "(pause %.1f s)"};

const Phrases traditional{
    {"練習報告", "藍色：原文 · 綠色：你 · 紅色：你的停頓\n下面：你的音量和音高，以及你望向哪裏（綠色：觀眾或講台，藍色：投影片或筆記，橙色：向下）", "關閉", "我的報告",
     "暫時沒有報告：每次練習後報告會在這裏出現。", "我的報告", "你說的話"},
    {"非VR練習", "VR練習", "公開演講"},
    "說話時間：%.1f 秒，共 %.1f 秒（%.0f%%）",
    "停頓：%d 次，平均 %.2f 秒，最長 %.2f 秒",
    "停頓：沒有",
    "語速：說話時每分鐘 %.0f 詞，全程 %.0f 詞",
    "填充詞：%d 個（每100詞 %.1f 個）",
    "聽說時差：中位數 %.1f 秒，第90百分位 %.1f 秒",
    "10秒內跟上：%d / %d 段原文（%.0f%%）",
    "傳譯沒有跟上原文。",
    {{report::missing::noSpeech, "錄音中沒有聽到說話。"},
     {report::missing::noWords, "未能辨認任何詞語，所以沒有語速和填充詞。"},
     {report::missing::notEnglish, "語速和填充詞只計算英語錄音。"},
     {report::missing::noWordTimings, "這個錄音沒有保存辨認到的詞語，所以沒有語速和填充詞。"},
     {report::missing::noSource, "未能讀取原文的說話，所以沒有聽說時差。"},
     {report::missing::noPitch, "沒有可量度音高的發聲。"}},
    "單元 %d · 練習 %d.%d · %s",
    {"初級", "高級"},
    {"語速", "停頓", "填充詞", "聽說時差", "音高變化", "望向觀眾"},
    {"詞/分鐘", "次/分鐘", "每100詞", "秒", "半音", "% 時間"},
    {"詞/分鐘", "次/分鐘", "每100詞", "秒", "半音", "%"},
    "目標：%g–%g %s",
    {"低於範圍", "在範圍內", "高於範圍"},
    "[填充詞]",
    "（停頓 %.1f 秒）"};

const Phrases simplified{
    {"练习报告", "蓝色：原文 · 绿色：你 · 红色：你的停顿\n下面：你的音量和音高，以及你望向哪里（绿色：观众或讲台，蓝色：幻灯片或笔记，橙色：向下）", "关闭", "我的报告",
     "暂时没有报告：每次练习后报告会在这里出现。", "我的报告", "你说的话"},
    {"非VR练习", "VR练习", "公开演讲"},
    "说话时间：%.1f 秒，共 %.1f 秒（%.0f%%）",
    "停顿：%d 次，平均 %.2f 秒，最长 %.2f 秒",
    "停顿：没有",
    "语速：说话时每分钟 %.0f 词，全程 %.0f 词",
    "填充词：%d 个（每100词 %.1f 个）",
    "听说时差：中位数 %.1f 秒，第90百分位 %.1f 秒",
    "10秒内跟上：%d / %d 段原文（%.0f%%）",
    "传译没有跟上原文。",
    {{report::missing::noSpeech, "录音中没有听到说话。"},
     {report::missing::noWords, "未能识别任何词语，所以没有语速和填充词。"},
     {report::missing::notEnglish, "语速和填充词只计算英语录音。"},
     {report::missing::noWordTimings, "这个录音没有保存识别到的词语，所以没有语速和填充词。"},
     {report::missing::noSource, "未能读取原文的说话，所以没有听说时差。"},
     {report::missing::noPitch, "没有可测量音高的发声。"}},
    "单元 %d · 练习 %d.%d · %s",
    {"初级", "高级"},
    {"语速", "停顿", "填充词", "听说时差", "音高变化", "望向观众"},
    {"词/分钟", "次/分钟", "每100词", "秒", "半音", "% 时间"},
    {"词/分钟", "次/分钟", "每100词", "秒", "半音", "%"},
    "目标：%g–%g %s",
    {"低于范围", "在范围内", "高于范围"},
    "[填充词]",
    "（停顿 %.1f 秒）"};

// An unknown language code falls back to English, so callers need not check it first.
const Phrases& phrases(const std::string& lang) {
  if (lang == "TC") return traditional;
  if (lang == "SC") return simplified;
  return english;
}

// The format is chosen at run time, so the argument types have to match its conversions by care:
// an int for %d, a double for %f and %g, a C string for %s. The result holds at most 255 bytes,
// and a Chinese character takes three of them in UTF-8.
template <typename... Args>
std::string printed(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// A report's id is the practice's UTC time; anything else is shown as it is.
std::string when(const std::string& id, int utcOffset) {
  auto seconds = utcSecondsOf(id);
  return seconds ? localTimeText(*seconds, utcOffset) : id;
}

// Pace and audience share are shown as whole numbers, the other figures with one decimal. Cards
// and chart captions both use this, so a figure looks the same in both places.
const char* valueFormat(report::Figure f) {
  return f == report::Figure::Pace || f == report::Figure::AudienceShare ? "%.0f" : "%.1f";
}

std::string kindText(const Report& r, const Phrases& p) { return p.kinds[int(r.kind)]; }

}  // namespace

// The reference is to a constant table that lives as long as the program, so a caller may hold on
// to it.
const Labels& labels(const std::string& lang) { return phrases(lang).labels; }

// The second line appears only when the report's module and exercise tag make a name; otherwise
// the text is the time and kind alone.
std::string subtitle(const Report& r, const std::string& lang, int utcOffset) {
  std::string text = when(r.id, utcOffset) + " · " + kindText(r, phrases(lang));
  std::string exercise = exerciseName(r.module, r.exercise, lang);
  return exercise.empty() ? text : text + "\n" + exercise;
}

// Reads a tag such as "ex3_advanced": with module 2 it gives "Module 2 · Ex. 2.3 · Advanced" in
// English. A tag that does not fit gives an empty string, which callers take to mean that there is
// no exercise to name.
std::string exerciseName(int module, const std::string& tag, const std::string& lang) {
  const Phrases& p = phrases(lang);
  int ex = 0;
  char level[16] = {};
  int consumed = 0;
  // The %n count is not part of sscanf's result, so two conversions are a full match. Comparing
  // the count with the tag's size turns down trailing text: "ex3_advanced2" stops after 12 of its
  // 13 characters. The width of 15 leaves room for the terminator in level.
  if (module <= 0 ||
      std::sscanf(tag.c_str(), "ex%d_%15[a-z]%n", &ex, level, &consumed) != 2 ||
      consumed != int(tag.size()) || ex <= 0)
    return "";
  std::string name = level;
  // Only these two words have a translation; the comparison below then gives index 0 for
  // elementary and 1 for advanced.
  if (name != "elementary" && name != "advanced") return "";
  return printed(p.exercise, module, module, ex, p.levels[name == "advanced"]);
}

std::string groupName(bool speaking, int module, const std::string& tag, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::string exercise = exerciseName(module, tag, lang);
  if (speaking) return exercise.empty() ? p.kinds[2] : std::string(p.kinds[2]) + " · " + exercise;
  return exercise.empty() ? p.kinds[0] : exercise;
}

// Cards come in the order of the headline figures for this kind of practice. A figure without a
// value gets no card, so the result may be shorter than that list, or empty.
std::vector<Card> cards(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::vector<Card> out;
  for (report::Figure f : report::headlineFigures(r.kind)) {
    auto value = report::figureOf(r, f);
    if (!value) continue;
    report::AimRange aim = report::aimFor(f, r.kind);
    // The range is judged on the unrounded value while the card shows it rounded, so a pace of
    // 99.6 reads as 100 but is classified as 99.6.
    report::InRange range = report::classify(*value, aim);
    out.push_back({p.figureNames[int(f)], printed(valueFormat(f), *value) + " " + p.shortUnits[int(f)],
                   printed(p.aim, aim.low, aim.high, p.units[int(f)]), p.verdicts[int(range)],
                   range});
  }
  return out;
}

std::string chartCaption(report::Figure f, double latest, const std::string& lang) {
  const Phrases& p = phrases(lang);
  return std::string(p.figureNames[int(f)]) + "\n" + printed(valueFormat(f), latest) + " " +
         p.shortUnits[int(f)];
}

// Fillers in brackets as the recogniser heard them (its own tokens as a word for one); a long
// pause before the first word said after it began.
std::string transcript(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::vector<report::Span> pauses = report::pausesOf(r.speech);
  // Short pauses are dropped first, so the walk below meets only those worth writing out.
  std::erase_if(pauses, [](const report::Span& s) { return s.length() < report::longPauseSeconds; });
  std::string out;
  // Moves forward only, so each pause is written at most once. With words at 1.0 s and 4.0 s and a
  // long pause starting at 1.5 s, the pause is held back at the first word and written before the
  // second. Skipped noise tokens do not release a pause, and one that starts after the last
  // written word began is not shown.
  std::size_t nextPause = 0;
  auto add = [&](const std::string& piece) { out += (out.empty() ? "" : " ") + piece; };
  for (const WordTiming& w : r.transcript) {
    if (w.word.empty() || w.word.front() == '<' || w.word == "[NOISE]" || w.word == "[noise]") continue;
    for (; nextPause < pauses.size() && pauses[nextPause].start <= w.start; ++nextPause)
      add(printed(p.pause, pauses[nextPause].length()));
    // A filler recognised as a plain word is shown as that word in brackets; one that begins with
    // '[' or '+' is a recogniser's token and is replaced by the language's own phrase.
    bool listed = report::isFiller(w.word) && w.word.front() != '[' && w.word.front() != '+';
    if (!report::isFiller(w.word))
      add(w.word);
    else
      add(listed ? "[" + w.word + "]" : std::string(p.filler));
  }
  return out;
}

namespace {

// Where the speaker looked: every region's share of the talk, as the regions were sampled.
std::string lookedLine(const report::GazeFigures& gaze, const std::string& lang) {
  struct Words {
    const char* lead;
    const char* separator;
    std::map<std::string, const char*> regions;
  };
  // Built on the first call and reused. The inner keys are the region names found in the report
  // and must not be translated; only the values are shown.
  static const std::map<std::string, Words> words{
      {"EN", {"Where you looked: ", ", ",
              {{"audience", "audience"}, {"slides", "slides"}, {"down", "down"},
               {"stage", "speaker"}, {"notes", "notes"}, {"elsewhere", "elsewhere"}}}},
      {"TC", {"視線：", "、",
              {{"audience", "觀眾"}, {"slides", "投影片"}, {"down", "向下"},
               {"stage", "講者"}, {"notes", "筆記"}, {"elsewhere", "其他地方"}}}},
      {"SC", {"视线：", "、",
              {{"audience", "观众"}, {"slides", "幻灯片"}, {"down", "向下"},
               {"stage", "讲者"}, {"notes", "笔记"}, {"elsewhere", "其他地方"}}}},
  };
  auto found = words.find(lang);
  const Words& w = found == words.end() ? words.at("EN") : found->second;
  std::string out = w.lead;
  bool first = true;
  for (const report::GazeShare& share : gaze.shares) {
    auto region = w.regions.find(share.region);
    // A region without a word in the table is left out, and its share is not added to the others,
    // so the percentages shown may come to less than 100.
    if (region == w.regions.end()) continue;
    if (!first) out += w.separator;
    out += region->second + printed(" %.0f%%", 100 * share.share);
    first = false;
  }
  // If no region was written, the lead alone would be left, so an empty string tells figures() to
  // add no line.
  return first ? std::string() : out;
}

}  // namespace

// Each group of lines depends on its own optional part of the report, so any of them may be
// absent. Lines end with a newline, which the panel's line count does not take for an extra empty
// line.
std::string figures(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\n"; };
  if (r.pauses) {
    line(printed(p.speaking, r.pauses->speakingTime, r.length, 100 * r.pauses->phonationRatio));
    line(r.pauses->pauses > 0
             ? printed(p.pauses, r.pauses->pauses, r.pauses->meanPause, r.pauses->longestPause)
             : std::string(p.noPauses));
  }
  if (r.words) {
    line(printed(p.pace, r.words->perMinuteSpeaking, r.words->perMinuteOverall));
    line(printed(p.fillers, r.words->fillers, r.words->fillersPer100));
  }
  if (r.earVoice) {
    int segments = int(r.earVoice->lags.size());
    // The report holds a share, so the count is worked back from it. Rounding matters: 7/9 times 9
    // may come out just under 7, and a plain cast would then give 6.
    int followed = int(std::lround(r.earVoice->followedShare * segments));
    // A lag without a value is a segment that has none to count; when no segment has one, the
    // median and percentile would mean nothing and a sentence takes their place.
    bool any = std::any_of(r.earVoice->lags.begin(), r.earVoice->lags.end(),
                           [](const auto& lag) { return lag.has_value(); });
    line(any ? printed(p.span, r.earVoice->median, r.earVoice->p90) : std::string(p.notFollowed));
    line(printed(p.followed, followed, segments, 100 * r.earVoice->followedShare));
  }
  if (r.gaze)
    if (std::string looked = lookedLine(*r.gaze, lang); !looked.empty()) line(looked);
  return out;
}

// Sentences follow the order of the report's reasons; a reason that the table does not know is
// passed over.
std::string notes(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::string out;
  for (const std::string& why : r.missing)
    if (auto it = p.missing.find(why); it != p.missing.end()) out += std::string(it->second) + "\n";
  return out;
}

// The first line is the time and kind; under it goes the first of these that the report can give:
// ear-voice span, speaking time, or the notes on what is missing.
std::string row(const Report& r, const std::string& lang, int utcOffset) {
  const Phrases& p = phrases(lang);
  std::string text = when(r.id, utcOffset) + "   " + kindText(r, p) + "\n";
  // A median of 0 is not shown as a span, so such a report falls through to its speaking time.
  if (r.earVoice && r.earVoice->median > 0)
    return text + printed(p.span, r.earVoice->median, r.earVoice->p90);
  if (r.pauses) return text + printed(p.speaking, r.pauses->speakingTime, r.length,
                                      100 * r.pauses->phonationRatio);
  return text + notes(r, lang);
}

}  // namespace rehearse::report_texts
