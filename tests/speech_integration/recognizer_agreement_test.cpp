// The speech-to-text component with the pocketsphinx recogniser against the decoder's own
// command line on the recordings that come with pocketsphinx: the same utterances, words
// and word times for the same audio, whether the clip holds the 16 kHz file itself or a
// 44.1 kHz version of it as a capture would.
#include <gtest/gtest.h>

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

// Times as the command line prints them, to the millisecond.
void expectSameWords(const std::vector<WordTiming>& actual, const std::vector<WordTiming>& expected,
                     double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].word, expected[i].word) << "word " << i;
    EXPECT_NEAR(actual[i].start, expected[i].start, tolerance) << actual[i].word;
    EXPECT_NEAR(actual[i].end, expected[i].end, tolerance) << actual[i].word;
  }
}

void expectSameResults(const Transcription& actual, const std::vector<SpeechResult>& expected,
                       double timeTolerance) {
  ASSERT_FALSE(actual.error) << *actual.error;
  ASSERT_TRUE(actual.finished);
  ASSERT_EQ(texts(actual.results), texts(expected));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("utterance " + std::to_string(i));
    expectSameWords(actual.results[i].words, expected[i].words, timeTolerance);
  }
}

// One component for all recordings in turn, as the app keeps one model for every clip: a
// clip must decode as it would with a fresh decoder, whatever came before it.
TEST(RecognizerAgreement, RecordingsAt16kHzGiveTheCommandLineResults) {
  Transcriber transcriber(model());
  for (const auto& file : test_audio::recordingFiles()) {
    SCOPED_TRACE(file);
    expectSameResults(transcriber.transcribe(test_audio::readRecording(file)), commandLineResults(file),
                      0.0015);
  }
}

TEST(RecognizerAgreement, RecordingsAt44kHzGiveTheCommandLineResults) {
  Transcriber transcriber(model());
  for (const auto& file : test_audio::recordingFiles()) {
    SCOPED_TRACE(file);
    auto clip = test_audio::resampled(*test_audio::readRecording(file), 44100);
    // Converting up and down again moves a word boundary by two frames at most.
    expectSameResults(transcriber.transcribe(clip), commandLineResults(file), 0.0215);
  }
}

// A long take with pauses: one result per utterance, word times counted from the start of
// the clip, partial hypotheses while an utterance is in progress.
TEST(RecognizerAgreement, LongRecordingSplitsIntoTheCommandLineUtterances) {
  std::vector<AudioClipPtr> parts;
  for (const auto& file : test_audio::recordingFiles()) parts.push_back(test_audio::readRecording(file));
  auto clip = test_audio::joined(parts, 1.0);
  auto path = std::filesystem::temp_directory_path() / "rehearse-speech-joined.wav";
  test_audio::writeWav(path.string(), *clip);
  auto expected = commandLineResults(path.string());
  std::filesystem::remove(path);
  ASSERT_GT(expected.size(), 5u);

  Transcriber transcriber(model());
  Transcription actual = transcriber.transcribe(clip);
  expectSameResults(actual, expected, 0.0015);
  EXPECT_FALSE(actual.partials.empty());
}

TEST(RecognizerAgreement, WordErrorRateStaysWithinTwoPointsOfTheCommandLine) {
  std::vector<std::string> references, ours, commandLine;
  Transcriber transcriber(model());
  auto joined = [](const std::vector<SpeechResult>& results) {
    std::string all;
    for (const auto& r : results) all += r.text + " ";
    return all;
  };
  for (const auto& [file, transcription] : test_audio::transcribedRecordings()) {
    auto clip = test_audio::resampled(*test_audio::readRecording(file), 44100);
    references.push_back(transcription);
    ours.push_back(joined(transcriber.transcribe(clip).results));
    commandLine.push_back(joined(commandLineResults(file)));
  }
  ASSERT_EQ(references.size(), 10u);
  double oursRate = wordErrorRate(references, ours);
  double commandLineRate = wordErrorRate(references, commandLine);
  RecordProperty("wer", std::to_string(oursRate));
  RecordProperty("wer_command_line", std::to_string(commandLineRate));
  std::cout << "word error rate " << oursRate << "%, command line " << commandLineRate << "%\n";
  EXPECT_LE(oursRate, commandLineRate + 2.0);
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
  auto scratch = std::filesystem::temp_directory_path() / ("rehearse-speech-" + std::string(GetParam().name));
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
