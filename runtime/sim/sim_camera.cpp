#include "runtime/sim/sim_camera.h"

#include <algorithm>

namespace rehearse {
namespace {

// Leaves the list of open cameras when destroyed; the list outlives the host if it must.
class TrackedCameraTexture : public SimCameraTexture {
 public:
  explicit TrackedCameraTexture(std::shared_ptr<std::vector<SimCameraTexture*>> list) : list_(std::move(list)) {
    list_->push_back(this);
  }
  ~TrackedCameraTexture() override { std::erase(*list_, this); }

 private:
  std::shared_ptr<std::vector<SimCameraTexture*>> list_;
};

}  // namespace

std::unique_ptr<CameraTexture> SimCameras::openDefault() { return std::make_unique<TrackedCameraTexture>(opened_); }

std::vector<SimCameraTexture*> SimCameras::opened() const { return *opened_; }

}  // namespace rehearse
