// Encoding a recording to MP3 at 64 kbps, against the lame command line on the same PCM.
// Figures per run: library time per minute of audio, the command line's, their ratio (target
// at most 0.95: the same library without the command line's file and ReplayGain work), and
// the heap beyond the clip and the MP3 output at the encoder's peak (target under 4 MB).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "audio/pcm16.h"
#include "audio/sav_wav.h"
#include "audio/wav_to_mp3.h"
#include "heap_meter.h"
#include "speech_like.h"

extern char** environ;

namespace rehearse::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The clip as a WAV file, the command line's input.
void writeWav(const AudioClip& clip, const fs::path& path) {
  std::vector<std::uint8_t> image(SavWav::HEADER_SIZE + clip.samples.size() * 2);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(toPcm16(clip.samples[i]));
    image[SavWav::HEADER_SIZE + 2 * i] = static_cast<std::uint8_t>(v);
    image[SavWav::HEADER_SIZE + 2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  SavWav::WriteHeader(image, clip);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
}

double runLameCommand(const fs::path& wav, const fs::path& mp3) {
  std::vector<std::string> args = {LAME_COMMAND, "--silent", "-b", "64", "-m", "m", wav.string(), mp3.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, LAME_COMMAND, nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("lame could not be started");
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("lame failed");
  return seconds;
}

void EncodeSpeechAt64kbps(benchmark::State& state) {
  const double seconds = double(state.range(0));
  const AudioClip clip = speechLike(seconds);
  const fs::path dir = fs::temp_directory_path() / ("rehearse-bench-audio-" + std::to_string(getpid()));
  fs::create_directories(dir);
  writeWav(clip, dir / "speech.wav");

  double library = 0, command = 0;
  std::size_t extraPeak = 0, outputBytes = 0;
  for (auto _ : state) {
    const std::size_t before = heapInUse();
    resetHeapPeak();
    const auto start = Clock::now();
    auto mp3 = WavToMp3::ConvertWavToMp3(clip, 64);
    library += std::chrono::duration<double>(Clock::now() - start).count();
    if (!mp3) {
      state.SkipWithError("encoding failed");
      break;
    }
    outputBytes = mp3->size();
    extraPeak = std::max(extraPeak, heapPeak() - before - outputBytes);
    benchmark::DoNotOptimize(mp3->data());

    // Interleaved with the library runs, so that both see the same machine load.
    state.PauseTiming();
    command += runLameCommand(dir / "speech.wav", dir / "speech.mp3");
    state.ResumeTiming();
  }
  fs::remove_all(dir);

  const double minutes = seconds / 60.0 * double(state.iterations());
  state.counters["ms_per_min"] = library * 1000 / minutes;
  state.counters["cli_ms_per_min"] = command * 1000 / minutes;
  state.counters["ratio_to_cli"] = library / command;
  state.counters["extra_peak_MB"] = double(extraPeak) / (1024 * 1024);
  state.counters["output_MB"] = double(outputBytes) / (1024 * 1024);
}

BENCHMARK(EncodeSpeechAt64kbps)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace rehearse::bench

BENCHMARK_MAIN();
