// The practice report on the real main scene: worked out after the transcription from the
// recording and the source video's sound, shown over the saved list once the upload is over,
// kept in the reports folder and listed under "My reports". The upload never waits for it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>

#include "audio/mp3_decoder.h"
#include "audio/sound_recording_manager.h"
#include "audio/recording_transcript.h"
#include "core/files.h"
#include "core/prefs_keys.h"
#include "core/utc_time.h"
#include "engine/ui.h"
#include "interpreting/practice_report_events.h"
#include "engine/web_view.h"
#include "interpreting_fixture.h"
#include "on_top.h"
#include "report/report_file.h"
#include "runtime/sim/sim_media.h"
#include "tests/core/full_disk.h"

namespace rehearse::test {
namespace {

// Both the simulated video and its sound track are registered under this one address, so the
// player and the report's source lookup meet the same material.
const std::string videoUrl = "https://media.test/m2-ex1-2";
const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string checkUrl = serviceUrl("api/get_saved_record.php");
// Shared by the tone bursts, the clips made from them and the sample count written into a
// transcript. A sample index divided by it is a time in seconds.
constexpr int rate = 44100;

namespace rp {
// The paths are built from one another, so their order matters: strings at namespace scope in one
// file are initialised from top to bottom, and `content` reads `panel`, which reads `reports`.
const std::string reports = "Canvas/panelReports";
const std::string panel = reports + "/panelReport";
const std::string content = panel + "/reportView/reportContent";
const std::string figures = content + "/reportFigures";
const std::string note = content + "/reportNote";
const std::string close = panel + "/btnCloseReport";
const std::string list = reports + "/panelReportList";
const std::string rows = list + "/reportListView/reportListContent";
const std::string noReports = list + "/noReportsMsg";
const std::string closeList = list + "/btnCloseList";
const std::string myReports = at::practiceIcons + "/btnMyReports";
const std::string start = at::practice + "/panelNonVR/panelNonVRReady/nonVRInstruction/btnStart";
const std::string save = at::practice + "/panelNonVR/panelEndNonVR/nonVREndInstruction/btnSave";
}  // namespace rp

// Tone bursts standing for speech, at `rate` and mono.
std::vector<float> bursts(double seconds, const std::vector<report::Span>& at) {
  // The buffer starts as silence and only the spans are filled, so whatever lies between them is a
  // true pause. A span that runs past the end is cut off there. With 25 seconds this makes
  // 1,102,500 samples, and a span from 1 to 4 fills indices 44,100 up to but not including 176,400
  // with a 300 Hz tone.
  std::vector<float> out(std::size_t(seconds * rate), 0.0f);
  for (const auto& s : at)
    for (auto i = std::size_t(s.start * rate); i < std::size_t(s.end * rate) && i < out.size(); ++i)
      out[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 300 * double(i) / rate));
  return out;
}

// Takes the samples by value and moves them into the clip, so a temporary from `bursts` is not
// copied. Only the frequency and the samples are set; the other fields keep the defaults of
// AudioClip.
AudioClipPtr clipOf(std::vector<float> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->frequency = rate;
  clip->samples = std::move(samples);
  return clip;
}

// The source speaks from 1 s to 4 s and from 9 s to 13 s of the video.
const std::vector<report::Span> sourceSpeech{{1, 4}, {9, 13}};

// Googletest builds a new fixture for each test, so replies, tracks and settings changed in one
// test do not reach the next. Tests that loop over cases share one scene and have to bring it back
// to the practice page themselves.
class PracticeReport : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    // The general answer for the service's addresses. The saved-record address also begins with
    // this prefix, and the exact reply that follows gives it a body with one saved recording for
    // the list.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.http().reply(
        checkUrl,
        SimReply::ok(R"({"status_message":"ok","data":[{"id":"7","savedtime":"2026-03-01 10:00",)"
                     R"("audio":"https://files.test/rec7.mp3"}]})"));
    // 750 frames at 30 a second make 25 seconds, the same length as the sound track on the next
    // line. Change the two together, or the speech times no longer belong to the video.
    h.video().videos[videoUrl] = {750, 30, 1280, 720};
    h.audioTracks().tracks[videoUrl] = {clipOf(bursts(25, sourceSpeech)), "", 0};
    // The microphone's sound is in place before the module is opened and a practice can start. A
    // test that wants another lag or silence replaces it after SetUp and before it practises.
    interpretWithLag(2.5);
    openModule(2);
    tapAndWait(at::bottomMenu(4));
  }
  // The microphone hears the interpretation `lag` seconds after each source segment; the
  // recording starts before the video by the player's start delay.
  void interpretWithLag(double lag) {
    // The 0.2 is the start delay, which puts the recording's clock ahead of the video's. With a
    // lag of 2.5 the segment from 1 to 4 is heard from 3.7 to 6.7 and the one from 9 to 13 from
    // 11.7 to 15.7. The report has to take the 0.2 off again to arrive at 2.5 rather than 2.7.
    std::vector<report::Span> spoken;
    for (const auto& s : sourceSpeech) spoken.push_back({s.start + 0.2 + lag, s.end + 0.2 + lag});
    h.microphone().source = bursts(30, spoken);
  }
  // Runs one whole practice and returns right after the tap on Save, with the upload and the
  // report still to come; callers advance the clock before they look at either. The 26 seconds
  // outlast the 25-second video, so the end panel with its Save button is there to be tapped.
  void practiseAndSave() {
    tapAndWait(at::icon("btnNonVR"));
    h.tap(rp::start);
    h.advance(0.3);
    h.advance(26, 30);
    h.tap(rp::save);
  }
  PracticeReportEvents& reports() { return h.component<PracticeReportEvents>("EventSystem"); }
  std::string text(const std::string& path) { return h.component<Text>(path).text; }
  std::filesystem::path reportsFolder() { return h.dataDir() / report::reportsFolderName; }
};

// The plain case from end to end: the sound track is asked for once, both source segments find
// their interpretation, and the silence from 6.7 to 11.7 is the one pause. No recogniser result is
// scripted here, which is why the note speaks of missing words.
TEST_F(PracticeReport, AfterTheUploadTheReportShowsTheLagOverTheSavedList) {
  practiseAndSave();
  h.advance(3);
  ASSERT_TRUE(h.isOpen(rp::panel));
  EXPECT_TRUE(h.isOpen(at::savedList)) << "under the report";
  EXPECT_EQ(h.audioTracks().requests, (std::vector<std::string>{videoUrl}));
  const auto& shown = reports().shownReport();
  // The report and its ear-voice span are both optional, so the test stops here when either is
  // absent instead of reading through an empty value below.
  ASSERT_TRUE(shown && shown->earVoice);
  EXPECT_NEAR(shown->earVoice->median, 2.5, 0.02);
  EXPECT_EQ(shown->earVoice->lags.size(), 2u);
  EXPECT_EQ(shown->pauses->pauses, 1);
  EXPECT_NE(text(rp::figures).find("Ear-voice span: median 2.5 s"), std::string::npos);
  EXPECT_EQ(text(rp::note), "No words were recognised, so pace and fillers are not shown.\n");
  EXPECT_NE(h.component<RawImage>(rp::content + "/reportTimeline").texture, nullptr);

  // Reads the report back from the folder as the signed-in account. Comparing it whole with the
  // one on screen shows that saving and loading lose none of the fields that take part in the
  // comparison.
  auto kept = report::listReports(h.dataDir(), "u9");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], *shown);
  EXPECT_EQ(kept[0].exercise, "ex1_elementary");

  h.tap(rp::close);
  h.frame();
  EXPECT_FALSE(h.isOpen(rp::panel));
  EXPECT_TRUE(h.isOpen(at::savedList));
}

TEST_F(PracticeReport, TheRecognisersWordsGivePaceAndFillers) {
  // The word times fit the first stretch of speech, which begins at 3.7. "um" counts as a filler
  // and not as a word, so there are 2 words and 1 filler, and 1 / 2 * 100 gives the 50.0 per 100
  // words expected in the figures.
  h.speech().resultAt(1.0, "we agreed um",
                      {{"we", 3.7, 4.0}, {"agreed", 4.1, 4.9}, {"um", 5.0, 5.5}});
  practiseAndSave();
  h.advance(3);
  const auto& shown = reports().shownReport();
  ASSERT_TRUE(shown && shown->words);
  EXPECT_EQ(shown->words->words, 2);
  EXPECT_EQ(shown->words->fillers, 1);
  EXPECT_NE(text(rp::figures).find("Fillers: 1 (50.0 per 100 words)"), std::string::npos);
}

// The form, its file and the moment it leaves are the same whether the report's source comes
// at once, late, never, or there is no report at all.
TEST_F(PracticeReport, TheUploadIsTheSameWithAndWithoutAReport) {
  struct Run {
    std::string what;
    bool reports;
    SimTrack track;
  };
  struct Sent {
    long milliseconds;  // from the start of the run: the same frame, whatever the clock's sums
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t fileBytes;
    bool operator==(const Sent&) const = default;
  };
  // Does one practice under the given conditions and boils its upload down to what must not vary.
  // It ends back on the practice page with the report closed, so the next run starts from the same
  // place.
  auto sent = [&](const Run& run) {
    auto& sim = h;
    sim.audioTracks().tracks[videoUrl] = run.track;
    reports().setEnabled(run.reports);
    // The simulated server keeps requests from earlier runs, so the count is taken first and has
    // to grow by exactly one. The last entry is then this run's upload.
    std::size_t before = sim.http().requestsTo(uploadUrl).size();
    double startedAt = sim.runtime().time();
    practiseAndSave();
    sim.advance(3);
    auto uploads = sim.http().requestsTo(uploadUrl);
    EXPECT_EQ(uploads.size(), before + 1) << run.what;
    const auto& u = uploads.back();
    // Each run starts at a different clock time, so the difference is rounded to whole
    // milliseconds; otherwise tiny floating-point differences would make equal moments compare as
    // unequal.
    Sent out{std::lround((u.time - startedAt) * 1000),
             {},
             u.request.file ? u.request.file->bytes.size() : 0};
    // Each upload has an id of its own.
    for (const auto& name : u.fieldNames())
      if (name != "uploadid") out.fields.push_back({name, u.field(name)});
    reports().closeReport();
    tapAndWait(at::bottomMenu(4));
    return out;
  };
  // The last value is the delay in seconds. At 20 it is far longer than the 3 seconds advanced
  // after Save, so an upload that waited for the source would not have left when the requests are
  // counted.
  SimTrack slow{clipOf(bursts(25, sourceSpeech)), "", 20};
  // The run with reports switched off comes first and is the yardstick; the other three are
  // compared with it field by field.
  Sent without = sent({"no report", false, {}});
  for (const Run& run : {Run{"source at once", true, {clipOf(bursts(25, sourceSpeech)), "", 0}},
                         Run{"source after 20 s", true, slow}, Run{"no source track", true, {}}})
    EXPECT_EQ(sent(run), without) << run.what;
}

// What became of the recording is said over everything, the report that opens meanwhile too,
// and stays in sight for as long as it is shown.
TEST_F(PracticeReport, AMessageAboutTheRecordingIsSeenOverTheReport) {
  struct Case {
    std::string what;
    std::function<void()> save;
  };
  const std::string message = "Canvas/uploadProblemMsg";
  const Case cases[] = {
      {"not sent",
       [&] {
         h.http().reply(uploadUrl, SimReply::connectionFailure("no route to host"));
         h.tap(rp::save);
         h.frame();
       }},
      {"not saved",
       [&] {
         // The disk counts as full only while this object lives, so the case must not return
         // before the failed save has happened. It steps frame by frame until the log tells of the
         // failure, and gives up after 20 frames.
         FullDisk full;
         h.tap(rp::save);
         for (int frames = 0; !h.logContains("could not be saved as presentation0.mp3") && frames < 20; ++frames)
           h.frame();
       }},
  };
  // These are the steps of practiseAndSave without its tap on Save, because each case does that
  // itself under its own kind of failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tapAndWait(at::icon("btnNonVR"));
    h.tap(rp::start);
    h.advance(0.3);
    h.advance(26, 30);
    c.save();
    bool reportSeen = false;
    int framesShown = 0;
    // Waits for the message to appear, then follows it until it closes; 600 frames is the limit if
    // it never comes or never goes. It is checked before each step, so every frame in which it is
    // found open is tested for being on top.
    for (int frame = 0; frame < 600 && (framesShown == 0 || h.isOpen(message)); ++frame) {
      if (h.isOpen(message)) {
        ++framesShown;
        ASSERT_TRUE(onTopAndOnScreen(h, message)) << "after " << framesShown << " frames";
      }
      reportSeen = reportSeen || h.isOpen(rp::panel);
      h.frame();
    }
    EXPECT_GT(framesShown, 60);
    // The loop stops once the message has gone, so a report that opened only afterwards would
    // leave this false. Without it the test could pass with nothing for the message to cover.
    EXPECT_TRUE(reportSeen) << "the report opened while the message was up";
    reports().closeReport();
    tapAndWait(at::bottomMenu(4));
  }
}

TEST_F(PracticeReport, WhatCannotBeWorkedOutIsSaidAndTheRestShown) {
  // Takes away both inputs: the microphone hears silence and the video has no sound track. The
  // panel must open all the same. The note is compared in full, so the line about unrecognised
  // words may not be added when no speech was heard at all.
  h.microphone().source.clear();
  h.audioTracks().tracks.erase(videoUrl);
  practiseAndSave();
  h.advance(3);
  ASSERT_TRUE(h.isOpen(rp::panel));
  EXPECT_EQ(text(rp::figures), "");
  EXPECT_EQ(text(rp::note),
            "No speech was heard in the recording.\n"
            "The source's speech could not be read, so there is no ear-voice span.\n");
  EXPECT_TRUE(h.logContains("Practice report: no source speech (no audio track)"));
}

// The headline figures as cards coloured by their range, the date in the phone's zone, the
// exercise by its name and the timeline's axis labelled.
TEST_F(PracticeReport, CardsLocalDateExerciseNameAndAxis) {
  // An offset of minus three and a half hours, or -12,600 seconds. The half hour shows that
  // minutes are shifted as well as hours: 10:00 UTC becomes 06:30.
  h.device().utcOffset = [](std::int64_t) { return -(3 * 3600 + 30 * 60); };
  practiseAndSave();
  h.advance(3);
  ASSERT_TRUE(h.isOpen(rp::panel));
  const report::Report& shown = *reports().shownReport();
  std::string subtitle = text(rp::content + "/reportSubtitle");
  // The first 16 characters are the date and time down to the minute, as in "2026-03-01 10:00".
  // The expected text comes from the report's id, which holds its UTC time.
  EXPECT_EQ(subtitle.substr(0, 16), localTimeText(*utcSecondsOf(shown.id), -(3 * 3600 + 30 * 60)));
  EXPECT_NE(subtitle.find("Module 2 · Ex. 2.1 · Elementary"), std::string::npos) << subtitle;
  EXPECT_EQ(subtitle.find("ex1_"), std::string::npos) << subtitle;

  // These are borrowed pointers to objects the scene owns. Closing the report empties the card
  // container, so they must not be used after the tap on Close further down.
  std::vector<Object*> cards;
  for (const auto& child : h.object(rp::content + "/reportCards").children())
    if (child->activeInHierarchy()) cards.push_back(child.get());
  ASSERT_EQ(cards.size(), 3u) << "pauses, the ear-voice span and the pitch; no words were recognised";
  EXPECT_EQ(cards[1]->find("label")->getComponent<Text>()->text, "Ear-voice span");
  EXPECT_EQ(cards[1]->find("value")->getComponent<Text>()->text, "2.5 s");
  EXPECT_EQ(cards[1]->find("verdict")->getComponent<Text>()->text, "In range");
  // One pause in a recording of about 25 seconds is only two to three a minute, while the span of
  // 2.5 s reads "In range". The two cards must therefore differ in colour.
  EXPECT_NE(cards[0]->getComponent<Image>()->color, cards[1]->getComponent<Image>()->color)
      << "a pause rate out of range reads in another colour";
  // Laid out top to bottom, none over another, and the view scrolls to the last.
  const auto& lastCard = *cards.back()->getComponent<RectTransform>();
  // Heights grow upwards, so places further down have smaller y values. The card's position is
  // relative to its container, whose own y is added before the card's height is taken off.
  float bottom = h.component<RectTransform>(rp::content + "/reportCards").anchoredPosition.y +
                 lastCard.anchoredPosition.y - lastCard.sizeDelta.y;
  // Each part's top edge must lie at or under the bottom of the one before, give or take 0.01.
  // After a part at -100 with a height of 40 the next may start no higher than about -140. Parts
  // without height, such as an empty text, are passed over and leave `bottom` as it was.
  for (const char* part : {"reportTimeline", "reportAxis", "reportLegend", "reportFigures", "reportNote"}) {
    const auto& rect = h.component<RectTransform>(rp::content + "/" + part);
    if (rect.sizeDelta.y <= 0) continue;
    EXPECT_LE(rect.anchoredPosition.y, bottom + 0.01f) << part;
    bottom = rect.anchoredPosition.y - rect.sizeDelta.y;
  }
  // `bottom` is negative by now, so its opposite is the depth of the lowest part, and the scrolled
  // content must be at least that tall to bring it into view.
  EXPECT_GE(h.component<RectTransform>(rp::content).sizeDelta.y, -bottom);

  std::vector<std::string> ticks;
  for (const auto& child : h.object(rp::content + "/reportAxis").children())
    if (child->activeInHierarchy()) ticks.push_back(child->getComponent<Text>()->text);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(ticks[0], "0:00");

  h.tap(rp::close);
  h.frame();
  EXPECT_TRUE(h.object(rp::content + "/reportCards").children().empty()) << "nothing left behind";
}

TEST_F(PracticeReport, FiguresAndLabelsInTheModulesLanguage) {
  struct Case {
    std::string lang, title, span, close;
  };
  // The same practice is repeated in each language, so the span stays at 2.5 and only the wording
  // may change. The language is set before practising, and closing the report and returning to the
  // practice page readies the next round.
  for (const Case& c : {Case{"TC", "練習報告", "聽說時差：中位數 2.5 秒", "關閉"},
                        Case{"SC", "练习报告", "听说时差：中位数 2.5 秒", "关闭"},
                        Case{"EN", "Practice report", "Ear-voice span: median 2.5 s", "Close"}}) {
    events().changeLanguage(c.lang);
    practiseAndSave();
    h.advance(3);
    ASSERT_TRUE(h.isOpen(rp::panel)) << c.lang;
    EXPECT_EQ(text(rp::content + "/reportTitle"), c.title);
    EXPECT_NE(text(rp::figures).find(c.span), std::string::npos) << c.lang;
    EXPECT_EQ(text(rp::close + "/label"), c.close);
    h.tap(rp::close);
    tapAndWait(at::bottomMenu(4));
  }
}

TEST_F(PracticeReport, MyReportsListsNewestFirstAndARowOpensItsReport) {
  h.tap(rp::myReports);
  h.frame();
  ASSERT_TRUE(h.isOpen(rp::list));
  EXPECT_TRUE(h.isOpen(rp::noReports));
  h.tap(rp::closeList);
  h.frame();

  // The older report is saved first, so a list that merely kept the order of saving would fail the
  // check for newest first. The list was opened empty and closed before this, so it also has to
  // pick up new files when it is opened again.
  for (const char* id : {"20260301T100000Z", "20260302T100000Z"}) {
    report::Report r;
    r.id = id;
    r.length = 10;
    r.speech = {{1, 2}};
    r.pauses = report::pauseFigures(r.speech, r.length);
    ASSERT_EQ(report::saveReport(h.dataDir(), r), std::nullopt);
  }
  h.tap(rp::myReports);
  h.frame();
  EXPECT_FALSE(h.isOpen(rp::noReports));
  Object& content = h.object(rp::rows);
  std::vector<Object*> rows;
  // Only active children named "reportRow" count as rows; anything else under the content is
  // ignored.
  for (const auto& child : content.children())
    if (child->activeInHierarchy() && child->name() == "reportRow") rows.push_back(child.get());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->getComponentInChildren<Text>()->text.substr(0, 16), "2026-03-02 10:00");
  EXPECT_EQ(rows[1]->getComponentInChildren<Text>()->text.substr(0, 16), "2026-03-01 10:00");
  // Opens the older, second row, so a list that showed the newest report whichever row was tapped
  // would be caught.
  rows[1]->getComponent<Button>()->click();
  h.frame();
  ASSERT_TRUE(h.isOpen(rp::panel));
  EXPECT_EQ(reports().shownReport()->id, "20260301T100000Z");
}

// Two accounts on one phone: each sees its own reports under "My reports", and signing out
// loses none of them.
TEST_F(PracticeReport, MyReportsAreTheSignedInUsersOwn) {
  // Opens the list, counts its rows and closes it again, so it can be called at any step from the
  // practice page. It also checks that the "no reports" message shows exactly when there are no
  // rows.
  auto rowsListed = [&] {
    h.tap(rp::myReports);
    h.frame();
    std::size_t rows = 0;
    for (const auto& child : h.object(rp::rows).children())
      rows += child->activeInHierarchy() && child->name() == "reportRow";
    bool none = h.isOpen(rp::noReports);
    h.tap(rp::closeList);
    h.frame();
    EXPECT_EQ(none, rows == 0);
    return rows;
  };
  // Signs out through the account page's own command, signs in as the given user and walks back to
  // the same practice page, where "My reports" can be tapped. It returns nothing because ASSERT
  // macros need a void function.
  auto signOutAndIn = [&](const std::string& token, const std::string& userid) {
    view().setCurrentUrl(serviceUrl("account.php"));
    ASSERT_TRUE(view().sendCommand("signout://"));
    h.frame();
    h.frame();
    settle();
    ASSERT_TRUE(h.isOpen(at::signInPanel));
    signInAs(token, userid);
    h.tap(at::interpretingTile);
    settle();
    tapAndWait(at::moduleButton(2));
    tapAndWait(at::bottomMenu(4));
  };
  practiseAndSave();
  h.advance(3);
  ASSERT_TRUE(h.isOpen(rp::panel));
  h.tap(rp::close);
  tapAndWait(at::bottomMenu(4));
  EXPECT_EQ(rowsListed(), 1u);

  signOutAndIn("tok-7777", "u7");
  EXPECT_EQ(rowsListed(), 0u) << "another account";
  signOutAndIn("tok-1234", "u9");
  EXPECT_EQ(rowsListed(), 1u) << "kept through both sign-outs";
}

// The VR scene leaves its source's speech beside the recording; the pending upload's report
// takes it once.
TEST_F(PracticeReport, APendingVRRecordingTakesTheSourceSpeechLeftBesideIt) {
  Bytes mp3 = mp3Of(3);
  std::ofstream(h.dataDir() / "presentation0.mp3", std::ios::binary)
      .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  // The speech is stored with an offset of 0.1, which is added to both ends: 0.5 to 1.5 comes back
  // as 0.6 to 1.6 in the report.
  ASSERT_EQ(report::saveSourceSpeech(h.dataDir(), {{0.5, 1.5}}, 0.1), std::nullopt);
  // Set last, since it marks the recording as waiting to be uploaded; the recording and the source
  // speech must already be on disk when the scene acts on it.
  services.prefs.setString(prefs::pendingUploadAudio, "YES");
  h.advance(5);
  auto kept = report::listReports(h.dataDir(), "u9");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kind, report::PracticeKind::InterpretingVR);
  EXPECT_EQ(kept[0].source, (std::vector<report::Span>{{0.6, 1.6}}));
  EXPECT_FALSE(std::filesystem::exists(h.dataDir() / report::sourceSpeechFileName));
  EXPECT_TRUE(h.audioTracks().requests.empty()) << "the video is not the VR source";
}

// Whichever way the practice reached the upload, its report is of the recording that went and
// of the words that went with it, never of what an earlier practice left in the main scene's
// audio source and recogniser. The cases run in order, each after the one before, as a user
// would practise: the VR ones follow a non-VR practice.
TEST_F(PracticeReport, TheReportIsOfTheUploadedRecordingAndItsWords) {
  struct Case {
    std::string what;
    std::function<void()> practise;
    report::PracticeKind kind;
    bool wordsKnown;
  };
  // Replaces the recording and removes any transcript left from the case before. A case that wants
  // a transcript has to write it after this call.
  auto writeRecording = [&](double seconds, const std::vector<report::Span>& speech) {
    AudioClip clip{"vr", 1, rate, bursts(seconds, speech)};
    auto mp3 = WavToMp3::ConvertWavToMp3(clip, 64);
    ASSERT_TRUE(mp3);
    std::ofstream(h.dataDir() / "presentation0.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3->data()), std::streamsize(mp3->size()));
    std::filesystem::remove(h.dataDir() / transcriptFileName(0));
  };
  // The transcript the VR scene leaves beside its recording, with or without its words.
  auto writeTranscript = [&](std::optional<std::vector<WordTiming>> words) {
    // The checksum is taken from the recording now on disk, which ties the transcript to that very
    // file. The sample count stands for 3 seconds, so this helper fits only the 3-second
    // recordings.
    auto mp3 = readWholeFile(h.dataDir() / "presentation0.mp3");
    ASSERT_TRUE(mp3);
    RecordingTranscript t{3 * std::size_t(rate), recordingChecksum(*mp3),
                          {"from the headset", "in the booth"}, std::move(words)};
    std::ofstream(h.dataDir() / transcriptFileName(0)) << formatTranscript(t);
  };
  // The VR practice was started for another exercise than the panel shows.
  auto pendingVR = [&] {
    // The panel still shows module 2 with ex1 at elementary level, so a report that took its
    // exercise from the panel instead of these settings would be found out.
    services.prefs.setInt(prefs::module, 3);
    services.prefs.setString(prefs::ex, "ex2");
    services.prefs.setString(prefs::level, "advanced");
    services.prefs.setString(prefs::pendingUploadAudio, "YES");
    h.advance(5);
  };
  // This result stays in force for all the cases. It gives the right two words for the first and
  // for the recording without a transcript, and would be the wrong words for the two that bring
  // their own transcript.
  h.speech().resultAt(1.0, "we agreed", {{"we", 3.7, 4.0}, {"agreed", 4.1, 4.9}});
  const Case cases[] = {
      {"non-VR", [&] { practiseAndSave(); h.advance(3); }, report::PracticeKind::NonVR, true},
      {"VR with its saved transcript",
       [&] {
         writeRecording(3, {{0.5, 1.4}, {1.9, 2.8}});
         writeTranscript(std::vector<WordTiming>{{"from", 0.5, 0.7}, {"the", 0.7, 0.8},
                                                 {"headset", 0.8, 1.4}, {"in", 1.9, 2.0},
                                                 {"the", 2.0, 2.1}, {"booth", 2.1, 2.8}});
         pendingVR();
       },
       report::PracticeKind::InterpretingVR, true},
      {"VR with a transcript that kept no words",
       [&] {
         writeRecording(3, {{0.4, 2.5}});
         writeTranscript(std::nullopt);
         pendingVR();
       },
       report::PracticeKind::InterpretingVR, false},
      {"VR without a transcript",
       [&] {
         writeRecording(4, {{0.5, 3.5}});
         pendingVR();
       },
       report::PracticeKind::InterpretingVR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the requests of earlier cases, so the one upload found below belongs to this case.
    h.http().clearRequests();
    c.practise();
    auto uploads = h.http().requestsTo(uploadUrl);
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].request.file);
    auto sent = decodeMp3(uploads[0].request.file->bytes);
    ASSERT_TRUE(sent);
    std::istringstream audiotext(uploads[0].field("audiotext"));
    // Counts the words separated by white space in the text that was sent, and the report must
    // agree. For "from the headset" and "in the booth" that is 6, where the recogniser's leftover
    // result would give 2.
    int words = int(std::distance(std::istream_iterator<std::string>(audiotext), {}));

    ASSERT_TRUE(h.isOpen(rp::panel));
    const auto& shown = reports().shownReport();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, c.kind);
    bool vr = c.kind == report::PracticeKind::InterpretingVR;
    EXPECT_EQ(shown->module, vr ? 3 : 2);
    EXPECT_EQ(shown->exercise, vr ? "ex2_advanced" : "ex1_elementary");
    // The expected length is decoded from the very bytes that were uploaded, so a report made from
    // another clip of a different length fails here.
    EXPECT_NEAR(shown->length, sent->length(), 0.001);
    ASSERT_TRUE(shown->pauses) << "the recording's own speech";
    if (c.wordsKnown) {
      ASSERT_TRUE(shown->words);
      EXPECT_EQ(shown->words->words, words);
    } else {
      EXPECT_FALSE(shown->words);
      EXPECT_NE(text(rp::note).find("not kept with this recording"), std::string::npos);
    }
    h.tap(rp::close);
    h.frame();
  }
}

// A talk's report is kept and listed, and opens over the practice page the user returns to,
// which steps aside for it and comes back at its Close. A talk is in English, whatever
// language the interpreting module was left in.
TEST_F(PracticeReport, APublicSpeakingSaveOpensItsReportOverThePage) {
  // Leaves the interpreting module in Chinese on purpose, so that a talk's report which took over
  // that setting would show it.
  events().changeLanguage("SC");
  auto mp3 = WavToMp3::ConvertWavToMp3({"talk", 1, rate, bursts(3, {{0.5, 2.5}})}, 64);
  ASSERT_TRUE(mp3);
  std::ofstream(h.dataDir() / "presentation0.mp3", std::ios::binary)
      .write(reinterpret_cast<const char*>(mp3->data()), std::streamsize(mp3->size()));
  h.speech().resultAt(1.0, "good morning", {{"good", 0.5, 0.8}, {"morning", 0.8, 1.4}});
  h.http().replyPrefix(siteUrl("api/"), SimReply::ok("saved"));
  view().setCurrentUrl(siteUrl("speaking/practice.php"));
  auto& page = h.component<WebView>("webview");
  page.show(Fade::No, Edge::None, 0);
  h.frame();
  // The exit action has to be in the settings before PSVRSave is called, and the recording before
  // both.
  services.prefs.setString(prefs::PSVRExitAction, "PENDINGSAVE");
  events().PSVRSave();
  h.advance(5);
  auto kept = report::listReports(h.dataDir(), "u9");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kind, report::PracticeKind::SpeakingVR);
  EXPECT_FALSE(kept[0].earVoice.has_value());
  EXPECT_EQ(kept[0].missing, std::vector<std::string>{}) << "neither a source nor a language";
  ASSERT_TRUE(kept[0].words);
  EXPECT_EQ(kept[0].words->words, 2);
  EXPECT_NEAR(kept[0].length, 3, 0.1);
  ASSERT_TRUE(h.isOpen(rp::panel));
  EXPECT_EQ(reports().shownReport(), kept[0]);
  EXPECT_FALSE(view().visible()) << "the page stepped aside";
  // Shows the page a second time while the report is open. The report has to hold it back until
  // Close, not just hide it once on opening.
  page.show(Fade::No, Edge::None, 0.2);  // the reloaded page finishing, as it shows itself
  h.frame();
  EXPECT_FALSE(view().visible()) << "a page that finishes loading stays behind the report";
  h.tap(rp::close);
  h.frame();
  EXPECT_FALSE(h.isOpen(rp::panel));
  EXPECT_TRUE(view().visible()) << "and is back";
}

}  // namespace
}  // namespace rehearse::test
