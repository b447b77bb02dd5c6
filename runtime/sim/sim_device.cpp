/*
 * Answers resource and viewer requests from settings held in memory, logging a request before
 * deciding its outcome so that refused ones are recorded too. Loader initialisation is
 * asynchronous: its callback waits in a queue until nextFrame, which sets the active flag before
 * calling it. Starting the subsystems before then is logged but leaves them stopped.
 */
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

std::string SimResources::videoUrl(const std::string& path) {
  requested.push_back(path);
  return missing.count(path) ? std::string{} : "sim-video:" + path;
}

void SimXr::initializeLoader(std::function<void()> done) {
  calls.push_back("initialize");
  pending_.push_back(std::move(done));
}

void SimXr::startSubsystems() {
  calls.push_back("start");
  running_ = active_;
}

void SimXr::stopSubsystems() {
  calls.push_back("stop");
  running_ = false;
}

void SimXr::deinitializeLoader() {
  calls.push_back("deinitialize");
  active_ = running_ = false;
}

void SimXr::reloadDeviceParameters() {
  calls.push_back("reload");
  newParameters = false;
}

void SimXr::nextFrame() {
  close_ = std::exchange(pendingClose_, false);
  gear_ = std::exchange(pendingGear_, false);
  trigger_ = std::exchange(pendingTrigger_, false);
  // Taken out of the member before the walk, so an initialisation requested from inside a callback
  // joins the emptied queue and completes on the next frame instead of changing the list being
  // iterated.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& done : pending) {
    active_ = initializeSucceeds;
    done();
  }
}

}  // namespace rehearse
