// Speed and accuracy of transcription: the speech-to-text component with the pocketsphinx recogniser
// (on the simulated runtime, frames as fast as the loop goes) against the
// decoder's own command line on the same 60 s of speech (the recordings of
// pocketsphinx-testdata with pauses between them), the model's load time and memory, the
// cost of starting a transcription on the UI thread, the word error rate while recording,
// after the save and of the command lines (pocketsphinx_batch is the bar), and the converters that bring a
// 44.1 kHz capture to the model's 16 kHz, by time and by the words they let through.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "command_line_decoder.h"
#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"
#include "test_audio.h"
#include "transcription.h"
#include "word_error_rate.h"

namespace rehearse {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 60.0;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The recordings with equal pauses after each, 60 s in all; also written out one file per
// recording (with its pause) for the command line run per file.
struct Audio {
  AudioClipPtr clip16k, clip44k;
  std::string joinedFile;
  std::vector<std::string> files;
  std::vector<AudioClipPtr> parts44k;
};

const Audio& audio() {
  static const Audio a = [] {
    Audio out;
    std::vector<AudioClipPtr> parts;
    double speech = 0;
    for (const auto& f : test_audio::recordingFiles()) {
      parts.push_back(test_audio::readRecording(f));
      speech += parts.back()->length();
    }
    double pause = (kSeconds - speech) / double(parts.size());
    auto dir = std::filesystem::temp_directory_path() / "rehearse-bench-speech";
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto part = test_audio::joined({parts[i]}, pause);
      out.files.push_back((dir / ("part" + std::to_string(i) + ".wav")).string());
      test_audio::writeWav(out.files.back(), *part);
      out.parts44k.push_back(test_audio::resampled(*part, 44100));
    }
    out.clip16k = test_audio::joined(parts, pause);
    out.clip44k = test_audio::resampled(*out.clip16k, 44100);
    out.joinedFile = (dir / "joined.wav").string();
    test_audio::writeWav(out.joinedFile, *out.clip16k);
    return out;
  }();
  return a;
}

// Figures for the summary: the mean over a benchmark's iterations.
std::map<std::string, double> figures;
std::map<std::string, int> samples;

void note(const std::string& name, double value) {
  int n = ++samples[name];
  figures[name] += (value - figures[name]) / n;
}

void report(benchmark::State& state, const std::string& name, double seconds, double audioSeconds) {
  state.counters["rtf"] = seconds / audioSeconds;
  state.counters["audio_s"] = audioSeconds;
  note(name, seconds / audioSeconds);
}

void CommandLineOneFile(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    test_speech::runCommandLine(audio().joinedFile);
    report(state, "command line, one 60 s file", since(start), audio().clip16k->length());
  }
}

void CommandLinePerRecording(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    for (const auto& f : audio().files) test_speech::runCommandLine(f);
    report(state, "command line, a file per recording", since(start), audio().clip16k->length());
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["peak_MB"] = double(children.ru_maxrss) / 1024;
  note("command line peak memory, MB", double(children.ru_maxrss) / 1024);
}

// A component whose model has loaded.
std::unique_ptr<test_speech::Transcriber> loadedTranscriber(ResamplerKind kind = kDefaultResampler) {
  auto transcriber = std::make_unique<test_speech::Transcriber>(test_speech::model(), kind);
  transcriber->transcribe(std::make_shared<AudioClip>());
  return transcriber;
}

void Component(benchmark::State& state, bool at44k) {
  auto transcriber = loadedTranscriber();
  for (auto _ : state) {
    auto start = Clock::now();
    auto result = transcriber->transcribe(at44k ? audio().clip44k : audio().clip16k);
    if (!result.finished) state.SkipWithError("transcription did not finish");
    report(state, at44k ? "component, 60 s clip at 44.1 kHz" : "component, 60 s clip at 16 kHz",
           since(start), audio().clip16k->length());
    state.counters["longest_frame_ms"] = result.longestFrameSeconds * 1000;
  }
}

void ComponentPerRecording(benchmark::State& state) {
  auto transcriber = loadedTranscriber();
  for (auto _ : state) {
    auto start = Clock::now();
    for (const auto& part : audio().parts44k) transcriber->transcribe(part);
    report(state, "component, a 44.1 kHz clip per recording", since(start), audio().clip16k->length());
  }
}

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// Runs first, so that the process's peak is still the model's doing: the memory a loaded
// model and a 60 s transcription add to the process.
void ModelLoadAndPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    long before = statusKilobytes("VmRSS:");
    auto start = Clock::now();
    PocketsphinxRecognizer recognizer;
    if (recognizer.load(test_speech::model())) state.SkipWithError("model did not load");
    double seconds = since(start);
    long loaded = statusKilobytes("VmHWM:");
    (void)recognizer.startStream(16000);
    std::vector<std::int16_t> block(2048);
    std::mt19937 random(3);
    std::normal_distribution<float> voice(0.0f, 3000.0f);
    for (int i = 0; i < 60 * 16000 / 2048; ++i) {
      for (auto& s : block) s = std::int16_t(std::clamp(voice(random), -32768.0f, 32767.0f));
      recognizer.feed(block);
    }
    recognizer.endStream();
    state.counters["load_ms"] = seconds * 1000;
    state.counters["loaded_MB"] = double(loaded - before) / 1024;
    state.counters["peak_MB"] = double(statusKilobytes("VmHWM:") - before) / 1024;
    note("model load, ms", seconds * 1000);
    note("model in memory, MB", double(loaded - before) / 1024);
    note("model and 60 s of decoding, peak MB", double(statusKilobytes("VmHWM:") - before) / 1024);
  }
}

// What the UI thread spends on the first transcription of a component, model load
// included: the start itself and the longest frame until the end.
void FirstStartOnUiThread(benchmark::State& state) {
  for (auto _ : state) {
    test_speech::Transcriber transcriber(test_speech::model());
    auto result = transcriber.transcribe(audio().parts44k.front());
    state.counters["start_us"] = result.startSeconds * 1e6;
    state.counters["longest_frame_ms"] = result.longestFrameSeconds * 1000;
    note("first start on the UI thread, us", result.startSeconds * 1e6);
    note("longest frame of a first transcription, ms", result.longestFrameSeconds * 1000);
  }
}

std::string joinedText(const std::vector<SpeechResult>& results) {
  std::string all;
  for (const auto& r : results) all += r.text + " ";
  return all;
}

// A capture at 44.1 kHz holds sound above 8 kHz, which the 16 kHz originals brought up to
// 44.1 kHz do not: hiss between 8 and 22 kHz at -30 dBFS, added to the clip.
AudioClipPtr withHighBand(const AudioClip& clip) {
  std::mt19937 random(7);
  std::normal_distribution<float> white(0.0f, 0.0316f);
  AudioClip noise = clip;
  for (auto& s : noise.samples) s = white(random);
  auto low = test_audio::resampled(*test_audio::resampled(noise, 16000), clip.frequency);
  auto out = std::make_shared<AudioClip>(clip);
  for (std::size_t i = 0; i < out->samples.size(); ++i)
    out->samples[i] += noise.samples[i] - (i < low->samples.size() ? low->samples[i] : 0.0f);
  return out;
}

// Each converter: its time for the 60 s capture alone, and the word error rate of what the
// recogniser makes of the transcribed recordings through it, beside the 16 kHz originals';
// words_changed: how many words differ from the originals' results, without and with sound
// above 8 kHz.
void Converter(benchmark::State& state, ResamplerKind kind) {
  const auto& clip = *audio().clip44k;
  std::vector<float> in(clip.samples.size());
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = clip.samples[i] * 32767.0f;
  std::vector<float> out;
  out.reserve(in.size());
  for (auto _ : state) {
    auto resampler = makeResampler(kind, 44100, 16000);
    out.clear();
    auto start = Clock::now();
    for (std::size_t at = 0; at < in.size(); at += 2048)
      resampler->process(std::span(in).subspan(at, std::min<std::size_t>(2048, in.size() - at)), out);
    resampler->flush(out);
    state.counters["resample_ms"] = since(start) * 1000;
    note(std::string("convert 60 s, ms: ") + resamplerName(kind), since(start) * 1000);
  }
  auto converted = loadedTranscriber(kind);
  std::vector<std::string> references, ours, hissing, original;
  auto base = loadedTranscriber();
  for (const auto& [file, transcription] : test_audio::transcribedRecordings()) {
    auto part16 = test_audio::readRecording(file);
    auto part44 = test_audio::resampled(*part16, 44100);
    references.push_back(transcription);
    ours.push_back(joinedText(converted->transcribe(part44).results));
    hissing.push_back(joinedText(converted->transcribe(withHighBand(*part44)).results));
    original.push_back(joinedText(base->transcribe(part16).results));
  }
  double wer = test_speech::wordErrorRate(references, ours);
  state.counters["wer_pct"] = wer;
  state.counters["wer_16k_pct"] = test_speech::wordErrorRate(references, original);
  state.counters["words_changed_pct"] = test_speech::wordErrorRate(original, ours);
  state.counters["words_changed_above_8k_pct"] = test_speech::wordErrorRate(original, hissing);
  note(std::string("word error rate %: ") + resamplerName(kind), wer);
  note(std::string("words changed %: ") + resamplerName(kind), test_speech::wordErrorRate(original, ours));
  note(std::string("words changed % with sound above 8 kHz: ") + resamplerName(kind),
       test_speech::wordErrorRate(original, hissing));
}

// The word error rate on the transcribed recordings at 44.1 kHz, transcribed while they
// record (in the pieces a capture writes) and after the save, beside pocketsphinx_batch's on
// the 16 kHz files and pocketsphinx_continuous's, all in this run.
void Accuracy(benchmark::State& state) {
  for (auto _ : state) {
    auto transcriber = loadedTranscriber();
    std::vector<std::string> files, references, whileRecording, afterSave, continuous;
    for (const auto& [file, transcription] : test_audio::transcribedRecordings()) {
      auto clip = test_audio::resampled(*test_audio::readRecording(file), 44100);
      files.push_back(file);
      references.push_back(transcription);
      whileRecording.push_back(joinedText(transcriber->transcribeWhileCapturing(clip).results));
      afterSave.push_back(joinedText(transcriber->transcribe(clip).results));
      continuous.push_back(joinedText(test_speech::commandLineResults(file)));
    }
    const std::pair<const char*, double> rates[] = {
        {"word error rate %: while recording", test_speech::wordErrorRate(references, whileRecording)},
        {"word error rate %: after the save", test_speech::wordErrorRate(references, afterSave)},
        {"word error rate %: pocketsphinx_batch",
         test_speech::wordErrorRate(references, test_speech::batchHypotheses(files))},
        {"word error rate %: pocketsphinx_continuous", test_speech::wordErrorRate(references, continuous)}};
    for (const auto& [name, rate] : rates) note(name, rate);
  }
}

}  // namespace
}  // namespace rehearse

using namespace rehearse;

BENCHMARK(ModelLoadAndPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CommandLineOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CommandLinePerRecording)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Component, clip44k, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Component, clip16k, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ComponentPerRecording)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Accuracy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FirstStartOnUiThread)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK_CAPTURE(Converter, soxr_quick, ResamplerKind::SoxrQuick)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Converter, soxr_low, ResamplerKind::SoxrLow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Converter, soxr_medium, ResamplerKind::SoxrMedium)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Converter, samplerate_linear, ResamplerKind::SamplerateLinear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Converter, samplerate_fastest, ResamplerKind::SamplerateFastest)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nsummary (real-time factor = wall time / 60 s of audio; target: component <= 1 x command line)\n");
  for (const auto& [name, value] : figures) std::printf("  %-58s %10.3f\n", name.c_str(), value);
  auto ratio = [](const char* a, const char* b) {
    if (figures.count(a) && figures.count(b))
      std::printf("  %-58s %10.3f\n", (std::string(a) + " / " + b).c_str(), figures[a] / figures[b]);
  };
  ratio("component, 60 s clip at 44.1 kHz", "command line, one 60 s file");
  ratio("component, a 44.1 kHz clip per recording", "command line, a file per recording");
  return 0;
}
