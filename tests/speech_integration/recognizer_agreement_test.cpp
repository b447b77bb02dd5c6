// The speech-to-text component with the pocketsphinx recogniser against the decoder's own
// command lines on the recordings that come with pocketsphinx: the utterances that the
// continuous decoder finds, at the batch decoder's accuracy, whether the clip holds the
// 16 kHz file itself or a 44.1 kHz version of it as a capture would, and whether it is
// transcribed while it records or after the save.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "command_line_decoder.h"
#include "test_audio.h"
#include "transcription.h"
#include "word_error_rate.h"

namespace rehearse::test_speech {
namespace {

std::string joinedText(const std::vector<SpeechResult>& results) {
  std::string all;
  for (const auto& r : results) all += r.text + " ";
  return all;
}

// The recogniser cuts the stream where the continuous decoder's silence detector does, and
// decodes each utterance whole: the same utterances, their words (which may differ: that is
// the point) in order and inside the stretch of audio where the continuous decoder heard that
// utterance's words, give or take the length of a short word.
void expectTheSameUtterances(const Transcription& actual, const std::vector<SpeechResult>& expected) {
  ASSERT_FALSE(actual.error) << *actual.error;
  ASSERT_TRUE(actual.finished);
  ASSERT_EQ(actual.results.size(), expected.size()) << joinedText(actual.results);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("utterance " + std::to_string(i) + ": " + actual.results[i].text);
    const auto& ours = actual.results[i].words;
    const auto& theirs = expected[i].words;
    ASSERT_FALSE(ours.empty());
    EXPECT_GE(ours.front().start, theirs.front().start - 0.3);
    EXPECT_LE(ours.back().end, theirs.back().end + 0.3);
    for (std::size_t w = 1; w < ours.size(); ++w) EXPECT_GE(ours[w].start, ours[w - 1].end - 1e-9);
  }
}

// One component for all recordings in turn, as the app keeps one model for every clip: a
// clip must decode as it would with a fresh decoder, whatever came before it; and whether
// the clip holds the 16 kHz file itself or a 44.1 kHz version of it as a capture would.
TEST(RecognizerAgreement, RecordingsSplitIntoTheContinuousDecodersUtterances) {
  Transcriber transcriber(model());
  for (int rate : {16000, 44100}) {
    for (const auto& file : test_audio::recordingFiles()) {
      SCOPED_TRACE(file + " at " + std::to_string(rate) + " Hz");
      auto clip = test_audio::readRecording(file);
      if (rate != clip->frequency) clip = test_audio::resampled(*clip, rate);
      expectTheSameUtterances(transcriber.transcribe(clip), commandLineResults(file));
    }
  }
}

// A long take with pauses: one result per utterance, word times counted from the start of
// the clip.
TEST(RecognizerAgreement, LongRecordingSplitsIntoTheContinuousDecodersUtterances) {
  std::vector<AudioClipPtr> parts;
  for (const auto& file : test_audio::recordingFiles()) parts.push_back(test_audio::readRecording(file));
  auto clip = test_audio::joined(parts, 1.0);
  // A name of this process's own: another checkout may run the same test beside this one.
  auto path = std::filesystem::temp_directory_path() / ("rehearse-speech-joined-" + std::to_string(::getpid()) + ".wav");
  test_audio::writeWav(path.string(), *clip);
  auto expected = commandLineResults(path.string());
  std::filesystem::remove(path);
  ASSERT_GT(expected.size(), 5u);

  Transcriber transcriber(model());
  expectTheSameUtterances(transcriber.transcribe(clip), expected);
}

// Transcribed while it records, in the pieces a capture writes, or after the save, read as
// fast as the worker takes it: the same results with the same word times.
TEST(RecognizerAgreement, WhileRecordingAndAfterTheSaveGiveTheSameResults) {
  Transcriber transcriber(model());
  for (const auto& file : test_audio::recordingFiles()) {
    SCOPED_TRACE(file);
    auto clip = test_audio::resampled(*test_audio::readRecording(file), 44100);
    Transcription whileRecording = transcriber.transcribeWhileCapturing(clip);
    Transcription afterSave = transcriber.transcribe(clip);
    ASSERT_TRUE(whileRecording.finished);
    ASSERT_TRUE(afterSave.finished);
    ASSERT_EQ(texts(whileRecording.results), texts(afterSave.results));
    for (std::size_t i = 0; i < afterSave.results.size(); ++i)
      EXPECT_EQ(whileRecording.results[i].words, afterSave.results[i].words);
  }
}

// The recogniser loads only the pronunciations of words its language model knows, written to
// a temporary file; where no such file can be made it loads the whole dictionary, and hears
// the same words either way.
TEST(RecognizerAgreement, TheWholeDictionaryWhereNoneCanBeWrittenGivesTheSameWords) {
  auto clip = test_audio::readRecording(test_audio::recordingFiles().at(5));
  Transcription searchable = Transcriber(model()).transcribe(clip);
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  Transcriber withoutTemp(model());  // its simulated phone's folders made first
  setenv("TMPDIR", "/nonexistent/rehearse-no-temp", 1);
  Transcription whole = withoutTemp.transcribe(clip);
  if (before) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_TRUE(searchable.finished);
  ASSERT_TRUE(whole.finished) << whole.error.value_or("");
  ASSERT_FALSE(searchable.results.empty());
  EXPECT_EQ(texts(searchable.results), texts(whole.results));
}

// The accuracy of the batch decoder, which decodes each file whole, on the app's 44.1 kHz
// path, both while recording and after the save.
TEST(RecognizerAgreement, WordErrorRateIsAtOrBelowTheBatchDecoders) {
  std::vector<std::string> files, references, whileRecording, afterSave, continuous;
  Transcriber transcriber(model());
  for (const auto& [file, transcription] : test_audio::transcribedRecordings()) {
    auto clip = test_audio::resampled(*test_audio::readRecording(file), 44100);
    files.push_back(file);
    references.push_back(transcription);
    whileRecording.push_back(joinedText(transcriber.transcribeWhileCapturing(clip).results));
    afterSave.push_back(joinedText(transcriber.transcribe(clip).results));
    continuous.push_back(joinedText(commandLineResults(file)));
  }
  ASSERT_EQ(references.size(), 10u);
  double batchRate = wordErrorRate(references, batchHypotheses(files));
  double whileRate = wordErrorRate(references, whileRecording);
  double afterRate = wordErrorRate(references, afterSave);
  RecordProperty("wer_while_recording", std::to_string(whileRate));
  RecordProperty("wer_after_save", std::to_string(afterRate));
  RecordProperty("wer_batch", std::to_string(batchRate));
  std::cout << "word error rate while recording " << whileRate << "%, after the save " << afterRate
            << "%, pocketsphinx_batch " << batchRate << "%, pocketsphinx_continuous "
            << wordErrorRate(references, continuous) << "%\n";
  EXPECT_LE(whileRate, batchRate);
  EXPECT_LE(afterRate, batchRate);
}

// A model that cannot be used is reported with what is wrong, never as a finished
// transcription with nothing in it, and never by ending the process.
struct BrokenModel {
  const char* name;
  std::function<SpeechModel(const std::filesystem::path& scratch)> model;
  const char* message;
};

void PrintTo(const BrokenModel& broken, std::ostream* out) { *out << broken.name; }

class BrokenModels : public testing::TestWithParam<BrokenModel> {};

TEST_P(BrokenModels, FailWithAMessageThatNamesTheProblem) {
  auto scratch = std::filesystem::temp_directory_path() /
                 ("rehearse-speech-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  Transcriber transcriber(GetParam().model(scratch));
  Transcription out = transcriber.transcribe(test_audio::readRecording(test_audio::recordingFiles().at(5)));
  std::filesystem::remove_all(scratch);
  EXPECT_FALSE(out.finished);
  ASSERT_TRUE(out.error);
  EXPECT_NE(out.error->find(GetParam().message), std::string::npos) << *out.error;
}

void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

INSTANTIATE_TEST_SUITE_P(
    RecognizerAgreement, BrokenModels,
    testing::Values(
        BrokenModel{"unset", [](auto&) { return SpeechModel{}; }, "no acoustic model folder is set"},
        BrokenModel{"missing_folder",
                    [](auto& dir) { return SpeechModel{(dir / "none").string(), model().languageModel, model().dictionary}; },
                    "not found"},
        BrokenModel{"missing_dictionary",
                    [](auto& dir) { return SpeechModel{model().acousticModel, model().languageModel, (dir / "none.dict").string()}; },
                    "none.dict not found"},
        BrokenModel{"junk_definition",
                    [](auto& dir) {
                      write(dir / "mdef", "junk\n");
                      return SpeechModel{dir.string(), model().languageModel, model().dictionary};
                    },
                    "is not an acoustic model definition"},
        BrokenModel{"junk_language_model",
                    [](auto& dir) {
                      write(dir / "junk.lm", "junk\n");
                      return SpeechModel{model().acousticModel, (dir / "junk.lm").string(), model().dictionary};
                    },
                    "did not load"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rehearse::test_speech
