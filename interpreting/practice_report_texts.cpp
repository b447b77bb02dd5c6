#include "interpreting/practice_report_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace rehearse::report_texts {
namespace {

using report::Report;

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
  std::map<std::string, const char*> missing;
};

const Phrases english{
    {"Practice report", "Blue: source   Green: you   Red: your pauses", "Close", "My reports",
     "No reports yet: they appear here after each practice.", "My reports"},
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
      "The source's speech could not be read, so there is no ear-voice span."}}};

const Phrases traditional{
    {"練習報告", "藍色：原文   綠色：你   紅色：你的停頓", "關閉", "我的報告",
     "暫時沒有報告：每次練習後報告會在這裏出現。", "我的報告"},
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
     {report::missing::noSource, "未能讀取原文的說話，所以沒有聽說時差。"}}};

const Phrases simplified{
    {"练习报告", "蓝色：原文   绿色：你   红色：你的停顿", "关闭", "我的报告",
     "暂时没有报告：每次练习后报告会在这里出现。", "我的报告"},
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
     {report::missing::noSource, "未能读取原文的说话，所以没有听说时差。"}}};

const Phrases& phrases(const std::string& lang) {
  if (lang == "TC") return traditional;
  if (lang == "SC") return simplified;
  return english;
}

template <typename... Args>
std::string printed(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// "20260301T100000Z" as "2026-03-01 10:00 UTC"; anything else as it is.
std::string when(const std::string& id) {
  if (id.size() != 16) return id;
  return id.substr(0, 4) + "-" + id.substr(4, 2) + "-" + id.substr(6, 2) + " " +
         id.substr(9, 2) + ":" + id.substr(11, 2) + " UTC";
}

std::string kindText(const Report& r, const Phrases& p) { return p.kinds[int(r.kind)]; }

}  // namespace

const Labels& labels(const std::string& lang) { return phrases(lang).labels; }

std::string subtitle(const Report& r, const std::string& lang) {
  std::string text = when(r.id) + "   " + kindText(r, phrases(lang));
  return r.exercise.empty() ? text : text + "   " + r.exercise;
}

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
    int followed = int(std::lround(r.earVoice->followedShare * segments));
    bool any = std::any_of(r.earVoice->lags.begin(), r.earVoice->lags.end(),
                           [](const auto& lag) { return lag.has_value(); });
    line(any ? printed(p.span, r.earVoice->median, r.earVoice->p90) : std::string(p.notFollowed));
    line(printed(p.followed, followed, segments, 100 * r.earVoice->followedShare));
  }
  return out;
}

std::string notes(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::string out;
  for (const std::string& why : r.missing)
    if (auto it = p.missing.find(why); it != p.missing.end()) out += std::string(it->second) + "\n";
  return out;
}

std::string row(const Report& r, const std::string& lang) {
  const Phrases& p = phrases(lang);
  std::string text = when(r.id) + "   " + kindText(r, p) + "\n";
  if (r.earVoice && r.earVoice->median > 0)
    return text + printed(p.span, r.earVoice->median, r.earVoice->p90);
  if (r.pauses) return text + printed(p.speaking, r.pauses->speakingTime, r.length,
                                      100 * r.pauses->phonationRatio);
  return text + notes(r, lang);
}

}  // namespace rehearse::report_texts
