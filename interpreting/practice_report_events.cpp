#include "interpreting/practice_report_events.h"

#include <utility>

#include "audio/mp3_decoder.h"
#include "audio/recording_file.h"
#include "core/activity_log.h"
#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "core/utc_time.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "engine/video_player.h"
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
constexpr int timelineHeight = 260;
// Of a row's height in the list; the rest is the gap to the next.
constexpr float rowFill = 0.92f;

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

}  // namespace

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
    input.recording = source ? source->clip : nullptr;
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
// speech of its voice track beside the recording, read once and then removed, so a later
// practice never takes another's source.
void PracticeReportEvents::startSource(ReportInput input, PracticeKind kind) {
  if (kind == PracticeKind::InterpretingVR) {
    if (auto speech = report::loadSourceSpeech(dataFolderOf(*this))) {
      input.source = speech->speech;
      input.sourceOffset = speech->offset;
    }
    std::error_code ignored;
    std::filesystem::remove(dataFolderOf(*this) / report::sourceSpeechFileName, ignored);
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
// sound) could take a frame.
void PracticeReportEvents::compute(ReportInput input, AudioClipPtr sourceTrack) {
  auto result = std::make_shared<Report>();
  auto undecoded = std::make_shared<std::string>();  // logged on the UI thread, like every line
  std::weak_ptr<Job> job = job_;
  auto folder = dataFolderOf(*this);
  runtime().platform().background->run(
      [result, undecoded, sourceTrack, mp3 = job_->mp3, input = std::move(input)]() mutable {
        if (sourceTrack) input.source = report::detectSpeech(*sourceTrack);
        if (mp3) input.recording = decodeMp3Clip(*mp3, recordingFileName(0), undecoded.get());
        *result = report::computeReport(input);
      },
      [job, result, undecoded, folder] {
        if (!undecoded->empty())
          log::error("Practice report: the recording does not decode: " + *undecoded);
        auto alive = job.lock();
        if (!alive) return;
        if (auto failure = report::saveReport(folder, *result))
          log::error("Practice report not kept: " + *failure);
        alive->done = std::move(*result);
      });
}

// ---- the panels ----------------------------------------------------------------------------

// After the upload step: the loading panel is down and the saved list (or the page the user
// returned to) is in place under the report.
void PracticeReportEvents::onUpdate() {
  setLabels();
  if (!job_ || !job_->done || isOpen(panelLoading)) return;
  Report ready = std::move(*job_->done);
  job_.reset();
  if (ready.kind != PracticeKind::SpeakingVR) show(ready);
}

void PracticeReportEvents::show(const Report& r) {
  std::string l = lang();
  shown_ = r;
  if (reportSubtitle) reportSubtitle->text = report_texts::subtitle(r, l);
  if (reportFigures) reportFigures->text = report_texts::figures(r, l);
  if (reportNote) reportNote->text = report_texts::notes(r, l);
  if (reportTimeline)
    reportTimeline->texture = report::drawTimeline(r, timelineWidth, timelineHeight);
  setPanelActive(panelReport, true);
}

void PracticeReportEvents::closeReport() {
  setPanelActive(panelReport, false);
  shown_.reset();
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
                             {noReportsMsg, words.noReports},
                             {closeListLabel, words.close},
                             {myReportsLabel, words.myReports}})
    if (text) text->text = value;
  if (shown_) show(*shown_);
}

// Rows go downwards from the reference row, a row's height apart (both as laid out for the
// screen); the content grows to hold the last one, so the list scrolls however long it is.
void PracticeReportEvents::goMyReports() {
  destroyRows();
  const std::string user = runtime().context<PrefsStore>().getString(prefs::userid);
  if (std::size_t adopted = report::adoptOwnerlessReports(dataFolderOf(*this), user))
    log::info("Practice reports from before they had owners: " + std::to_string(adopted) +
              " now belong to the user signed in");
  std::vector<Report> reports = report::listReports(dataFolderOf(*this), user);
  setPanelActive(objectOf(noReportsMsg), reports.empty());
  if (reportRow && reportRowRef && reportListContent) {
    Vec2 at = reportRowRef->anchoredPosition;
    float height = reportRowRef->sizeDelta.y;
    for (const Report& r : reports) {
      Object* row = runtime().instantiate(*reportRow, &reportListContent->object());
      if (!row) break;
      row->setActive(true);
      if (auto* rect = row->getComponent<RectTransform>()) {
        rect->anchoredPosition = at;
        rect->sizeDelta = {reportRowRef->sizeDelta.x, height * rowFill};
      }
      if (auto* text = row->getComponentInChildren<Text>())
        text->text = report_texts::row(r, lang());
      if (auto* button = row->getComponent<Button>())
        button->clicked.connect(*this, [this, r] { show(r); });
      rows_.push_back(row);
      at.y -= height;
    }
    reportListContent->sizeDelta.y = -at.y;
  }
  setPanelActive(panelReportList, true);
}

void PracticeReportEvents::closeMyReports() {
  setPanelActive(panelReportList, false);
  destroyRows();
}

void PracticeReportEvents::destroyRows() {
  for (Object* row : rows_) runtime().destroy(*row);
  rows_.clear();
}

void PracticeReportEvents::describe(ComponentTable<PracticeReportEvents>& t) {
  using C = PracticeReportEvents;
  t.field("panelLoading", &C::panelLoading)
      .field("panelReport", &C::panelReport)
      .field("reportTitle", &C::reportTitle)
      .field("reportSubtitle", &C::reportSubtitle)
      .field("reportTimeline", &C::reportTimeline)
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
      .op("closeReport", &C::closeReport)
      .op("goMyReports", &C::goMyReports)
      .op("closeMyReports", &C::closeMyReports);
}

}  // namespace rehearse
