// Working out the report of a 300 s practice: a recording of phrases and pauses at 44.1 kHz,
// the source's speech beside it and 600 recognised words. Target: under 50 ms, and if it is
// more than a frame (16.7 ms) the app must compute it off the UI thread, which it does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "report/practice_report.h"
#include "report/timeline_picture.h"

namespace {

using namespace rehearse;
using namespace rehearse::report;

constexpr double recordingSeconds = 300;
constexpr int rate = 44100;

// Phrases of 3 s with pauses of 1 s, over a little noise.
ReportInput practice() {
  auto clip = std::make_shared<AudioClip>();
  clip->frequency = rate;
  clip->samples.resize(std::size_t(recordingSeconds * rate));
  std::uint32_t state = 1;
  std::vector<Span> source;
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    double t = double(i) / rate;
    state = state * 1664525u + 1013904223u;
    float noise = 0.001f * (float(state >> 8) / float(1 << 23) - 1.0f);
    bool speaking = std::fmod(t, 4.0) < 3.0;
    clip->samples[i] =
        noise + (speaking ? 0.3f * float(std::sin(2 * std::numbers::pi * 220 * t)) : 0);
  }
  for (double t = 0; t < recordingSeconds; t += 4) source.push_back({t, t + 2.5});
  std::vector<WordTiming> words;
  for (int i = 0; i < 600; ++i) words.push_back({i % 20 ? "word" : "um", i * 0.5, i * 0.5 + 0.4});
  ReportInput input;
  input.id = "20260301T100000Z";
  input.recording = clip;
  input.words = std::move(words);
  input.source = std::move(source);
  input.sourceOffset = 0.2;
  return input;
}

void BM_Report300s(benchmark::State& state) {
  ReportInput input = practice();
  for (auto _ : state) benchmark::DoNotOptimize(computeReport(input));
  state.counters["target_ms"] = 50;
  state.counters["frame_ms"] = 16.7;
}
BENCHMARK(BM_Report300s)->Unit(benchmark::kMillisecond);

void BM_Timeline300s(benchmark::State& state) {
  Report report = computeReport(practice());
  for (auto _ : state) benchmark::DoNotOptimize(drawTimeline(report, 1100, 260));
}
BENCHMARK(BM_Timeline300s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
