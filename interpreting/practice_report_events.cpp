#include "interpreting/practice_report_events.h"

#include <cmath>
#include <utility>

#include "audio/mp3_decoder.h"
#include "audio/recording_file.h"
#include "audio/sound_recording_manager.h"
#include "core/activity_log.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/utc_time.h"
#include "engine/audio_source.h"
#include "engine/design_tokens.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "engine/web_view.h"
#include "ui_kit/layout_scale.h"
#include "ui_kit/panels.h"
#include "interpreting/interpreting_events.h"
#include "interpreting/practice_report_texts.h"
#include "interpreting/practice_timing.h"
#include "platform/audio_track.h"
#include "platform/background.h"
#include "platform/device.h"
#include "report/report_file.h"
#include "report/timeline_picture.h"
#include "speech/speech_to_text.h"

namespace rehearse {

using report::PracticeKind;
using report::Report;
using report::ReportInput;

// What the report's work shares with the callbacks of the platform: a callback that comes
// after the component has gone finds the job expired and does nothing.
struct PracticeReportEvents::Job {
  // The recording's file, when the report is not given its clip: decoded with the report.
  std::shared_ptr<const std::vector<std::uint8_t>> mp3;
  std::optional<Report> done;  // worked out and saved, waiting for the upload step to end
};

namespace {

constexpr int timelineWidth = 1100;
constexpr int timelineHeight = 380;
// Of a row's height in the list; the rest is the gap to the next.
constexpr float rowFill = 0.92f;

// The report panel's layout in design units (scaled for the screen like the scene's own).
constexpr Vec2 cardSize{1100, 150};
constexpr float cardRow = 166;  // a card and the gap under it
constexpr float cardsTop = -290;
constexpr float axisWidth = 1100;
constexpr float bodyWidth = 1100;
constexpr float lineHeight = 62;  // a line of caption text, Chinese's line spacing included
// Half-width characters on a line of caption text across the body (a Chinese one counts two).
constexpr std::size_t lineWidth = 50;
constexpr Vec2 axisLabelSize{140, 55};
// "My reports": a group's heading, then its charts two a row.
constexpr Vec2 headingSize{1140, 90};
constexpr Vec2 chartSize{560, 300};
constexpr float chartColumn = 290;
constexpr float chartGap = 20;

Color token(std::string_view name) { return design::shipped().colour(name).value_or(Color{}); }

// The lines a text takes across the body, so what follows it starts below it.
float linesOf(const std::string& text) {
  if (text.empty()) return 0;
  float lines = 0;
  std::size_t width = 0;
  auto endLine = [&] {
    lines += float(std::max<std::size_t>(1, (width + lineWidth - 1) / lineWidth));
    width = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      endLine();
    } else if (c < 0x80) {
      ++width;
    } else if (c >= 0xE0) {
      width += 2;  // the lead byte of a three-byte character: CJK and full-width marks
    } else if (c >= 0xC0) {
      ++width;
    }
  }
  if (width > 0 || text.back() != '\n') endLine();
  return lines;
}

std::filesystem::path dataFolderOf(const Component& c) {
  return c.runtime().platform().device->persistentDataPath();
}

std::vector<WordTiming> wordsOf(const SpeechToText* speech) {
  std::vector<WordTiming> words;
  if (speech)
    for (const SpeechResult& result : speech->results())
      words.insert(words.end(), result.words.begin(), result.words.end());
  return words;
}

// The recording's file read back a block at a time, never decoded whole.
std::optional<report::HeardVoice> hearMp3(std::span<const std::uint8_t> bytes, std::string* error) {
  std::optional<report::VoiceHearing> hearing;
  const auto format = decodeMp3Blocks(
      bytes,
      [&hearing](const Mp3Format& format, std::span<const float> block) {
        if (!hearing) hearing.emplace(format.frequency, format.channels);
        hearing->feed(block);
      },
      error);
  if (!format || !hearing) return std::nullopt;
  return hearing->heard();
}

}  // namespace

void PracticeReportEvents::onEnable() {
  auto* recorder = getComponent<SoundRecordingManager>();
  if (!recorder) return;
  connections_.push_back(recorder->heard.connect(
      *this, [this](const AudioClipPtr& clip, std::size_t from, std::span<const float> samples) {
        hear(clip, from, samples);
      }));
}

void PracticeReportEvents::onDisable() {
  for (Connection& c : connections_) c.disconnect();
  connections_.clear();
  hearing_.reset();
}

// A capture is heard from its first frame on; one whose samples were missed is not heard at all
// and its report reads the recording instead.
void PracticeReportEvents::hear(const AudioClipPtr& clip, std::size_t from, std::span<const float> samples) {
  if (from == 0) hearing_.emplace(Hearing{clip, report::VoiceHearing(clip->frequency, clip->channels)});
  if (!hearing_ || hearing_->clip.lock() != clip || hearing_->voice.frames() != from) {
    hearing_.reset();
    return;
  }
  hearing_->voice.feed(samples);
}

// The voice as heard, when it was heard whole: the clip as its save took it.
std::optional<report::HeardVoice> PracticeReportEvents::heardVoiceOf(const AudioClipPtr& clip) {
  std::optional<Hearing> hearing = std::exchange(hearing_, std::nullopt);
  if (!clip || !hearing || hearing->clip.lock() != clip || hearing->voice.frames() != clip->frames())
    return std::nullopt;
  return hearing->voice.heard();
}

WebView* PracticeReportEvents::mainPage() const {
  auto* interpreting = getComponent<InterpretingEvents>();
  return interpreting ? interpreting->webview : nullptr;
}

std::string PracticeReportEvents::lang() const {
  auto* interpreting = getComponent<InterpretingEvents>();
  return interpreting ? interpreting->lang : "EN";
}

// ---- working the report out ----------------------------------------------------------------

void PracticeReportEvents::transcriptTaken(std::shared_ptr<const std::vector<std::uint8_t>> mp3,
                                           std::optional<std::vector<WordTiming>> words) {
  taken_ = TakenTranscript{std::move(mp3), std::move(words)};
}

// A talk is given in English whatever language the interpreting module shows; an
// interpretation is in the module's language.
void PracticeReportEvents::practiceTranscribed(PracticeKind kind) {
  std::optional<TakenTranscript> taken = std::exchange(taken_, std::nullopt);
  if (!enabled()) return;
  auto* interpreting = getComponent<InterpretingEvents>();
  auto* source = getComponent<AudioSource>();
  ReportInput input;
  input.id = utcTimeText("%Y%m%dT%H%M%SZ");
  input.kind = kind;
  if (taken) {
    input.wordsKnown = taken->words.has_value();
    input.words = taken->words.value_or(std::vector<WordTiming>{});
  } else {
    AudioClipPtr clip = source ? source->clip : nullptr;
    input.voice = heardVoiceOf(clip);
    if (!input.voice) input.recording = clip;
    input.words = wordsOf(getComponent<SpeechToText>());
  }
  input.english = kind == PracticeKind::SpeakingVR || lang() == "EN";
  const PrefsStore& store = runtime().context<PrefsStore>();
  input.owner = store.getString(prefs::userid);
  // A VR practice's exercise is the one it was started for, which the panels may have left.
  if (kind == PracticeKind::InterpretingVR) {
    input.module = store.getInt(prefs::module);
    input.exercise = exerciseTag(store.getString(prefs::ex), store.getString(prefs::level));
  } else if (interpreting && kind == PracticeKind::NonVR) {
    input.module = interpreting->currentModule;
    input.exercise = interpreting->exerciseTag();
  }
  job_ = std::make_shared<Job>();
  job_->mp3 = taken ? taken->mp3 : nullptr;
  startSource(std::move(input), kind);
}

// The non-VR source is the video's own sound, decoded by the platform; the VR scene leaves the
// speech of its voice track beside the recording, and both VR rooms where the speaker looked,
// each read once and then removed, so a later practice never takes another's.
void PracticeReportEvents::startSource(ReportInput input, PracticeKind kind) {
  if (kind == PracticeKind::InterpretingVR) {
    if (auto speech = report::loadSourceSpeech(dataFolderOf(*this))) {
      input.source = speech->speech;
      input.sourceOffset = speech->offset;
    }
    std::error_code ignored;
    std::filesystem::remove(dataFolderOf(*this) / report::sourceSpeechFileName, ignored);
  }
  if (kind != PracticeKind::NonVR) {
    auto room = kind == PracticeKind::SpeakingVR ? report::GazeRoom::Speaking
                                                 : report::GazeRoom::Booth;
    if (auto gaze = report::loadGaze(dataFolderOf(*this)); gaze && gaze->room == room)
      input.gaze = std::move(gaze->spans);
    std::error_code ignored;
    std::filesystem::remove(dataFolderOf(*this) / report::gazeFileName, ignored);
  }
  auto* interpreting = getComponent<InterpretingEvents>();
  AudioTrackDecoder* tracks = runtime().platform().audioTracks;
  VideoPlayer* video = interpreting ? interpreting->videoPlayer : nullptr;
  if (kind != PracticeKind::NonVR || !tracks || !video || video->url.empty())
    return compute(std::move(input));
  std::weak_ptr<Job> job = job_;
  tracks->decode(video->url, [this, job, input = std::move(input)](DecodedTrack track) mutable {
    if (job.expired() || job.lock() != job_) return;
    if (!track.clip) log::info("Practice report: no source speech (" + track.error + ")");
    input.sourceOffset = nonVRSourceDelay;
    compute(std::move(input), track.clip);
  });
}

// A report takes a few milliseconds on a phone, but a long recording (or a long video's
// sound) could take a frame; so could keeping it, and reading it back, as long as its lanes.
void PracticeReportEvents::compute(ReportInput input, AudioClipPtr sourceTrack) {
  auto result = std::make_shared<Report>();
  // Logged on the UI thread, like every line.
  auto undecoded = std::make_shared<std::string>();
  auto notKept = std::make_shared<std::optional<std::string>>();
  std::weak_ptr<Job> job = job_;
  runtime().platform().background->run(
      [job, result, undecoded, notKept, sourceTrack, mp3 = job_->mp3, folder = dataFolderOf(*this),
       input = std::move(input)]() mutable {
        if (sourceTrack) input.source = report::detectSpeech(*sourceTrack);
        if (mp3) input.voice = hearMp3(*mp3, undecoded.get());
        *result = report::computeReport(input);
        if (job.expired()) return;  // its component has gone: nobody shows or keeps it
        // The panel shows the report as it was kept (the file rounds its lanes), so it reads
        // the same now as from "My reports" later.
        *notKept = report::saveReport(folder, *result);
        if (!*notKept)
          if (auto kept = report::loadReport(folder, result->id)) *result = std::move(*kept);
      },
      [job, result, undecoded, notKept] {
        if (!undecoded->empty())
          log::error("Practice report: the recording does not decode: " + *undecoded);
        if (*notKept) log::error("Practice report not kept: " + **notKept);
        if (auto alive = job.lock()) alive->done = std::move(*result);
      });
}

// ---- the panels ----------------------------------------------------------------------------

// After the upload step: the loading panel is down and the saved list (or the page the user
// returned to) is in place under the report.
void PracticeReportEvents::onUpdate() {
  setLabels();
  // Closed by some other way (a module's panels put away): the page it held aside is let go.
  if (shown_ && !isOpen(panelReport)) closeReport();
  if (!job_ || !job_->done || isOpen(panelLoading)) return;
  Report ready = std::move(*job_->done);
  job_.reset();
  show(ready);
}

int PracticeReportEvents::utcOffsetOf(const std::string& utcText) const {
  auto seconds = utcSecondsOf(utcText);
  return seconds ? runtime().platform().device->utcOffsetAt(*seconds) : 0;
}

float PracticeReportEvents::layoutFactor() {
  Object* named = runtime().findObject("Canvas");
  auto* canvas = named ? named->getComponent<Canvas>() : nullptr;
  return canvas ? widthFactor(*canvas) : 1.0f;
}

// A copy of a template, active, at a place given in design units from its parent's top.
Object* PracticeReportEvents::placed(Object& original, RectTransform& parent, Vec2 at, Vec2 size) {
  Object* copy = runtime().instantiate(original, &parent.object());
  if (!copy) return nullptr;
  copy->setActive(true);
  float f = layoutFactor();
  if (auto* rect = copy->getComponent<RectTransform>()) {
    rect->anchoredPosition = at * f;
    rect->sizeDelta = size * f;
  }
  return copy;
}

// A talk's report opens over the practice page the user returned to, which steps aside for it.
void PracticeReportEvents::show(const Report& r) {
  std::string l = lang();
  if (WebView* page = mainPage(); page && !shown_) page->holdAside();
  shown_ = r;
  destroyAll(runtime(), shownParts_);
  if (reportSubtitle) reportSubtitle->text = report_texts::subtitle(r, l, utcOffsetOf(r.id));
  if (reportFigures) reportFigures->text = report_texts::figures(r, l);
  if (reportNote) reportNote->text = report_texts::notes(r, l);
  if (reportTranscript) reportTranscript->text = report_texts::transcript(r, l);
  setPanelActive(objectOf(transcriptHeading), !r.transcript.empty());
  if (reportTimeline)
    reportTimeline->texture = report::drawTimeline(r, timelineWidth, timelineHeight);
  showCards(r);
  showAxis(r);
  setPanelActive(panelReport, true);
}

// What follows the cards goes under them, each part as tall as its text, and the view scrolls
// to the last: nothing sits on a card or under the close button, however long the transcript.
void PracticeReportEvents::layOutBelowCards(std::size_t cards) {
  const float f = layoutFactor();
  float y = cardsTop - float(cards) * cardRow - 10;
  auto place = [&](Component* part, float height, float gap) {
    if (!part) return;
    if (auto* rect = part->getComponent<RectTransform>()) {
      rect->anchoredPosition = {0, y * f};
      rect->sizeDelta = {bodyWidth * f, height * f};
    }
    if (height > 0) y -= height + gap;
  };
  auto textHeight = [](Text* text) { return text ? linesOf(text->text) * lineHeight : 0; };
  place(reportTimeline, float(timelineHeight), 5);
  place(reportAxis, 55, 10);
  place(reportLegend, textHeight(reportLegend), 30);
  bool transcript = reportTranscript && !reportTranscript->text.empty();
  place(transcriptHeading, transcript ? 64 : 0, 6);
  place(reportTranscript, textHeight(reportTranscript), 30);
  place(reportFigures, textHeight(reportFigures), 20);
  place(reportNote, textHeight(reportNote), 20);
  if (reportContent) reportContent->sizeDelta.y = (-y + 40) * f;
}

void PracticeReportEvents::showCards(const Report& r) {
  std::vector<report_texts::Card> cards = report_texts::cards(r, lang());
  layOutBelowCards(cards.size());
  if (!reportCards || !figureCard) return;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    Vec2 at{0, -float(i) * cardRow};
    Object* card = placed(*figureCard, *reportCards, at, cardSize);
    if (!card) break;
    shownParts_.push_back(card);
    bool within = cards[i].range == report::InRange::Within;
    if (auto* background = card->getComponent<Image>())
      background->color = token(within ? "colour.inRange" : "colour.outOfRange");
    for (auto [name, value] : {std::pair{"label", cards[i].label}, {"value", cards[i].value},
                               {"aim", cards[i].aim}, {"verdict", cards[i].verdict}})
      if (Object* part = card->child(name))
        if (auto* text = part->getComponent<Text>()) {
          text->text = value;
          if (std::string(name) == "verdict")
            text->color = token(within ? "colour.inRangeText" : "colour.outOfRangeText");
        }
  }
}

void PracticeReportEvents::showAxis(const Report& r) {
  if (!reportAxis || !axisLabel) return;
  double length = std::isfinite(r.length) ? std::max(r.length, 1.0) : 1.0;
  for (const report::AxisTick& tick : report::timeAxis(length)) {
    float x = float((tick.seconds / length - 0.5) * axisWidth);
    Object* label = placed(*axisLabel, *reportAxis, {x, 0}, axisLabelSize);
    if (!label) break;
    shownParts_.push_back(label);
    if (auto* text = label->getComponent<Text>()) text->text = tick.label;
  }
}

void PracticeReportEvents::closeReport() {
  setPanelActive(panelReport, false);
  if (WebView* page = mainPage(); page && shown_) page->releaseAside();
  shown_.reset();
  destroyAll(runtime(), shownParts_);
}

void PracticeReportEvents::setLabels() {
  std::string l = lang();
  if (l == labelsLang_) return;
  labelsLang_ = l;
  const report_texts::Labels& words = report_texts::labels(l);
  for (auto [text, value] : {std::pair{reportTitle, words.title},
                             {reportLegend, words.legend},
                             {closeReportLabel, words.close},
                             {reportListTitle, words.listTitle},
                             {transcriptHeading, words.transcript},
                             {noReportsMsg, words.noReports},
                             {closeListLabel, words.close},
                             {myReportsLabel, words.myReports}})
    if (text) text->text = value;
  if (shown_) show(*shown_);
}

// Each exercise's (or talk's) group goes downwards from the reference row: its heading, its
// figures' charts two a row, then its reports as rows a row's height apart (all as laid out
// for the screen); the content grows to hold the last one, so the list scrolls however long.
void PracticeReportEvents::goMyReports() {
  destroyRows();
  const std::string user = runtime().context<PrefsStore>().getString(prefs::userid);
  if (std::size_t adopted = report::adoptOwnerlessReports(dataFolderOf(*this), user))
    log::info("Practice reports from before they had owners: " + std::to_string(adopted) +
              " now belong to the user signed in");
  std::vector<Report> reports = report::listReports(dataFolderOf(*this), user);
  setPanelActive(objectOf(noReportsMsg), reports.empty());
  if (reportRow && reportRowRef && reportListContent) {
    float y = reportRowRef->anchoredPosition.y;
    for (const report::ProgressGroup& group : report::progressGroups(reports))
      y = listGroup(group, reports, y);
    reportListContent->sizeDelta.y = -y;
  }
  setPanelActive(panelReportList, true);
}

float PracticeReportEvents::listGroup(const report::ProgressGroup& group,
                                      const std::vector<Report>& reports, float y) {
  const float f = layoutFactor();
  const std::string l = lang();
  if (progressHeading)
    if (Object* heading = placed(*progressHeading, *reportListContent, {0, y / f}, headingSize)) {
      rows_.push_back(heading);
      if (auto* text = heading->getComponent<Text>())
        text->text = report_texts::groupName(group.speaking, group.module, group.exercise, l);
      y -= (headingSize.y + chartGap) * f;
    }
  for (std::size_t i = 0; progressChart && i < group.series.size(); ++i) {
    const report::ProgressSeries& series = group.series[i];
    Vec2 at{i % 2 ? chartColumn : -chartColumn, y / f - float(i / 2) * (chartSize.y + chartGap)};
    Object* chart = placed(*progressChart, *reportListContent, at, chartSize);
    if (!chart) break;
    rows_.push_back(chart);
    if (Object* caption = chart->child("caption"))
      if (auto* text = caption->getComponent<Text>())
        text->text = report_texts::chartCaption(series.figure, series.values.back(), l);
    if (Object* picture = chart->child("chart"))
      if (auto* image = picture->getComponent<RawImage>())
        image->texture = report::drawProgressChart(series, int(chartSize.x), int(chartSize.y * 0.6f));
  }
  y -= float(group.series.size() + 1) / 2 * (chartSize.y + chartGap) * f;
  const float height = reportRowRef->sizeDelta.y;
  for (const Report& r : reports) {
    if (r.module != group.module || r.exercise != group.exercise ||
        (r.kind == PracticeKind::SpeakingVR) != group.speaking)
      continue;
    Object* row = runtime().instantiate(*reportRow, &reportListContent->object());
    if (!row) break;
    row->setActive(true);
    if (auto* rect = row->getComponent<RectTransform>()) {
      rect->anchoredPosition = {reportRowRef->anchoredPosition.x, y};
      rect->sizeDelta = {reportRowRef->sizeDelta.x, height * rowFill};
    }
    if (auto* text = row->getComponentInChildren<Text>())
      text->text = report_texts::row(r, l, utcOffsetOf(r.id));
    if (auto* button = row->getComponent<Button>())
      button->clicked.connect(*this, [this, r] { show(r); });
    rows_.push_back(row);
    y -= height;
  }
  return y - chartGap * f;
}

void PracticeReportEvents::closeMyReports() {
  setPanelActive(panelReportList, false);
  destroyRows();
}

void PracticeReportEvents::destroyRows() { destroyAll(runtime(), rows_); }

void PracticeReportEvents::destroyAll(Runtime& runtime, std::vector<Object*>& objects) {
  for (Object* object : objects) runtime.destroy(*object);
  objects.clear();
}

void PracticeReportEvents::describe(ComponentTable<PracticeReportEvents>& t) {
  using C = PracticeReportEvents;
  t.field("panelLoading", &C::panelLoading)
      .field("panelReport", &C::panelReport)
      .field("reportTitle", &C::reportTitle)
      .field("reportSubtitle", &C::reportSubtitle)
      .field("reportCards", &C::reportCards)
      .field("figureCard", &C::figureCard)
      .field("reportContent", &C::reportContent)
      .field("reportTimeline", &C::reportTimeline)
      .field("reportAxis", &C::reportAxis)
      .field("axisLabel", &C::axisLabel)
      .field("transcriptHeading", &C::transcriptHeading)
      .field("reportTranscript", &C::reportTranscript)
      .field("reportLegend", &C::reportLegend)
      .field("reportFigures", &C::reportFigures)
      .field("reportNote", &C::reportNote)
      .field("closeReportLabel", &C::closeReportLabel)
      .field("panelReportList", &C::panelReportList)
      .field("reportListTitle", &C::reportListTitle)
      .field("reportListContent", &C::reportListContent)
      .field("reportRow", &C::reportRow)
      .field("reportRowRef", &C::reportRowRef)
      .field("noReportsMsg", &C::noReportsMsg)
      .field("closeListLabel", &C::closeListLabel)
      .field("myReportsLabel", &C::myReportsLabel)
      .field("progressHeading", &C::progressHeading)
      .field("progressChart", &C::progressChart)
      .op("closeReport", &C::closeReport)
      .op("goMyReports", &C::goMyReports)
      .op("closeMyReports", &C::closeMyReports);
}

}  // namespace rehearse
