#pragma once
// The practice report on the phone: worked out when a practice's transcription has finished,
// beside the upload and never in its way, kept in the reports folder, shown once the upload
// step is over, and listed under "My reports" on the practice panel.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "engine/ui.h"
#include "report/heard_voice.h"
#include "report/practice_report.h"
#include "report/progress.h"

namespace rehearse {

class RawImage;
class RectTransform;
class Text;
class WebView;

class PracticeReportEvents : public Component {
 public:
  // ---- set in the scene ----
  Object* panelLoading = nullptr;  // up while the upload runs; the report waits for it
  Object* panelReport = nullptr;
  Text* reportTitle = nullptr;
  Text* reportSubtitle = nullptr;
  RectTransform* reportCards = nullptr;    // the headline figures' cards go here, one a row
  Object* figureCard = nullptr;            // the template of a card
  RectTransform* reportContent = nullptr;  // what the report's view scrolls
  RawImage* reportTimeline = nullptr;
  RectTransform* reportAxis = nullptr;   // the time axis's labels, under the timeline
  Object* axisLabel = nullptr;
  Text* transcriptHeading = nullptr;
  Text* reportTranscript = nullptr;
  Text* reportLegend = nullptr;
  Text* reportFigures = nullptr;
  Text* reportNote = nullptr;
  Text* closeReportLabel = nullptr;
  Object* panelReportList = nullptr;
  Text* reportListTitle = nullptr;
  RectTransform* reportListContent = nullptr;
  Object* reportRow = nullptr;  // the template of a row
  RectTransform* reportRowRef = nullptr;  // where the first row goes, laid out for the screen
  Text* noReportsMsg = nullptr;
  Text* closeListLabel = nullptr;
  Text* myReportsLabel = nullptr;
  Object* progressHeading = nullptr;  // templates of "My reports": a group's heading and chart
  Object* progressChart = nullptr;

  // The one call of the transcription path: the clip just transcribed and its words are
  // taken now; the source's speech follows when the platform has it.
  void practiceTranscribed(report::PracticeKind kind);
  // The transcription about to finish took its results from the transcript kept beside the
  // recording, so neither the audio source's clip nor the recogniser's words are this
  // recording's: the report decodes these bytes (the file that is uploaded) and counts these
  // words, and says so when the transcript kept none.
  void transcriptTaken(std::shared_ptr<const std::vector<std::uint8_t>> mp3,
                       std::optional<std::vector<WordTiming>> words);

  void closeReport();
  void goMyReports();
  void closeMyReports();

  // The report on the panel, if one is shown.
  const std::optional<report::Report>& shownReport() const { return shown_; }

  // The recording manager on this object is heard while it records.
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;
  // The labels follow the language, which changes only in a frame; a report being made is
  // waited for frame by frame.
  double restsUntil() const override { return job_ ? 0 : restsForGood; }
  static void describe(ComponentTable<PracticeReportEvents>& t);

  struct Job;

 private:
  void startSource(report::ReportInput input, report::PracticeKind kind);
  void compute(report::ReportInput input, AudioClipPtr sourceTrack = nullptr);
  struct TakenTranscript {
    std::shared_ptr<const std::vector<std::uint8_t>> mp3;
    std::optional<std::vector<WordTiming>> words;
  };
  void hear(const AudioClipPtr& clip, std::size_t from, std::span<const float> samples);
  std::optional<report::HeardVoice> heardVoiceOf(const AudioClipPtr& clip);
  void show(const report::Report& report);
  void showCards(const report::Report& report);
  void showAxis(const report::Report& report);
  void layOutBelowCards(std::size_t cards);
  float listGroup(const report::ProgressGroup& group, const std::vector<report::Report>& reports,
                  float y);
  Object* placed(Object& original, RectTransform& parent, Vec2 at, Vec2 size);
  int utcOffsetOf(const std::string& utcText) const;
  float layoutFactor();
  void setLabels();
  void destroyRows();
  static void destroyAll(Runtime& runtime, std::vector<Object*>& objects);
  std::string lang() const;
  // The main web view, whose page the report is drawn over.
  WebView* mainPage() const;

  // The voice of the capture being recorded on this object, heard as its samples arrive, so
  // that the report does not read the recording again.
  struct Hearing {
    std::weak_ptr<const AudioClip> clip;
    report::VoiceHearing voice;
  };
  std::optional<Hearing> hearing_;
  std::vector<Connection> connections_;
  std::optional<TakenTranscript> taken_;
  std::shared_ptr<Job> job_;
  std::optional<report::Report> shown_;
  std::vector<Object*> rows_;
  std::vector<Object*> shownParts_;  // the cards and axis labels of the report on the panel
  std::string labelsLang_;
};

}  // namespace rehearse
