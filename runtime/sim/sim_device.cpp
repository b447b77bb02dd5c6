#include "runtime/sim/sim_device.h"

#include <memory>

namespace rehearse {

TexturePtr SimResources::picture(const std::string& path) {
  requested.push_back(path);
  if (missing.count(path)) return nullptr;
  auto t = std::make_shared<Texture>();
  t->width = 1;
  t->height = 1;
  t->rgba = {255, 255, 255, 255};
  t->source = path;
  return t;
}

AudioClipPtr SimResources::audioClip(const std::string& path) {
  requested.push_back(path);
  if (missing.count(path)) return nullptr;
  if (auto it = clips.find(path); it != clips.end()) return it->second;
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->samples.assign(std::size_t(silenceSeconds * clip->frequency), 0.0f);
  return clip;
}

void SimXr::initializeLoader(std::function<void(bool)> done) {
  calls.push_back("initialize");
  pending_.push_back(std::move(done));
}

void SimXr::deinitializeLoader() {
  calls.push_back("deinitialize");
  initialized_ = false;
}

void SimXr::startSubsystems() {
  calls.push_back("start");
  running_ = initialized_;
}

void SimXr::stopSubsystems() {
  calls.push_back("stop");
  running_ = false;
}

void SimXr::deliver() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& done : pending) {
    initialized_ = initializeSucceeds;
    done(initializeSucceeds);
  }
}

}  // namespace rehearse
