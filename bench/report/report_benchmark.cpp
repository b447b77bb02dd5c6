// Working out the report of a 300 s practice: a recording of phrases and pauses at 44.1 kHz,
// the source's speech beside it and 600 recognised words, with the voice's pitch and loudness
// and where the speaker looked. Target: under 50 ms. The app computes it off the UI thread;
// the longest frame of a 60 Hz loop while it runs there is printed (target under 16.7 ms), and
// so is the longest frame's share of feeding the voice track as a recording streams in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "report/practice_report.h"
#include "report/timeline_picture.h"
#include "report/voice_track.h"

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
  std::vector<GazeSpan> gaze;
  for (double t = 0; t < recordingSeconds; t += 0.5)
    gaze.push_back({t, t + 0.5, std::fmod(t, 5.0) < 3 ? "audience" : "slides"});
  std::vector<WordTiming> words;
  for (int i = 0; i < 600; ++i) words.push_back({i % 20 ? "word" : "um", i * 0.5, i * 0.5 + 0.4});
  ReportInput input;
  input.id = "20260301T100000Z";
  input.recording = clip;
  input.words = std::move(words);
  input.source = std::move(source);
  input.sourceOffset = 0.2;
  input.kind = PracticeKind::SpeakingVR;
  input.gaze = std::move(gaze);
  return input;
}

void BM_Report300s(benchmark::State& state) {
  ReportInput input = practice();
  for (auto _ : state) benchmark::DoNotOptimize(computeReport(input));
  state.counters["target_ms"] = 50;
  state.counters["frame_ms"] = 16.7;
}
BENCHMARK(BM_Report300s)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The UI thread keeps its 60 Hz frames while the report is worked out on another thread: each
// frame draws a timeline (a UI-thread task of the report panel), and the longest frame is the
// time from its slot's start to the end of that work, what the screen would wait for.
void BM_LongestFrameWhileReporting(benchmark::State& state) {
  ReportInput input = practice();
  Report shown = computeReport(input);
  double longest = 0;
  for (auto _ : state) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
      benchmark::DoNotOptimize(computeReport(input));
      done = true;
    });
    auto slot = Clock::now();
    while (!done) {
      slot += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(slot);
      benchmark::DoNotOptimize(drawTimeline(shown, 1100, 260));
      longest = std::max(longest, millisecondsSince(slot));
    }
    worker.join();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frame_ms"] = 16.7;
}
BENCHMARK(BM_LongestFrameWhileReporting)->Unit(benchmark::kMillisecond)->Iterations(3);

// A recording that streams hands the voice track a frame's samples at a time: the longest a
// frame spends feeding it, and the whole recording's time.
void BM_VoiceTrackStreamed300s(benchmark::State& state) {
  AudioClipPtr clip = practice().recording;
  const std::size_t block = rate / 60;
  std::vector<double> feeds;
  for (auto _ : state) {
    VoiceTrack track(rate, 1);
    std::span<const float> all(clip->samples);
    for (std::size_t at = 0; at < all.size(); at += block) {
      auto start = Clock::now();
      track.feed(all.subspan(at, std::min(block, all.size() - at)));
      feeds.push_back(millisecondsSince(start));
    }
    benchmark::DoNotOptimize(track.figures());
  }
  // The longest includes whatever else the machine preempted the thread for; the 99.9th
  // percentile is the tracker's own worst.
  std::sort(feeds.begin(), feeds.end());
  state.counters["longest_frame_feed_ms"] = feeds.back();
  state.counters["p999_frame_feed_ms"] = feeds[std::size_t(0.999 * double(feeds.size() - 1))];
  state.counters["target_ms"] = 50;
  state.counters["frame_ms"] = 16.7;
}
BENCHMARK(BM_VoiceTrackStreamed300s)->Unit(benchmark::kMillisecond);

void BM_Timeline300s(benchmark::State& state) {
  Report report = computeReport(practice());
  for (auto _ : state) benchmark::DoNotOptimize(drawTimeline(report, 1100, 260));
}
BENCHMARK(BM_Timeline300s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
