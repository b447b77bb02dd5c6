#pragma once
// A simulated app with the audio components and the shared services, for the recording
// manager and the legacy practice scene.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_services.h"
#include "audio/audio_components.h"
#include "audio/mp3_decoder.h"
#include "audio/recording_file.h"
#include "runtime/sim/harness.h"

namespace rehearse::test {

inline ServiceConfig legacyConfig() {
  ServiceConfig config;
  config.LegacyBaseUrl = "http://legacy.test/";
  config.LegacyUserId = "5f2b9c0d41a7e";
  return config;
}

struct RecordingHarness {
  explicit RecordingHarness(std::filesystem::path scenes = SimHarness::defaultSceneFolder()) : sim(std::move(scenes)) {
    registerAudioComponents(sim.registry());
    services = std::make_unique<AppServices>(sim.platform(), legacyConfig());
    services->attach(sim.runtime());
  }

  std::filesystem::path file(int session) const { return sim.dataDir() / recordingFileName(session); }

  // The recording file of a session, decoded; nothing when it is missing or does not decode.
  std::optional<AudioClip> saved(int session) const {
    auto bytes = readWholeFile(file(session));
    if (!bytes) return std::nullopt;
    return decodeMp3(*bytes);
  }

  SimHarness sim;
  std::unique_ptr<AppServices> services;
};

// Mean level of a mono clip over [from, to) seconds.
inline double level(const AudioClip& clip, double from, double to) {
  const auto first = std::size_t(from * clip.frequency);
  const auto last = std::min(clip.samples.size(), std::size_t(to * clip.frequency));
  double sum = 0;
  for (auto i = first; i < last; ++i) sum += clip.samples[i] * clip.samples[i];
  return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

}  // namespace rehearse::test
