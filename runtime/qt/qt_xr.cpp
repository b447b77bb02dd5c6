#include "runtime/qt/qt_xr.h"

#include "runtime/qt/pending_callbacks.h"

namespace rehearse {

void QtXr::initializeLoader(std::function<void()> done) {
  initialized_ = true;
  pending_.post([done = std::move(done)] { done(); });
}

}  // namespace rehearse
