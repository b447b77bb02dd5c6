#include "runtime/qt/qt_background.h"

#include <QMetaObject>

#include "runtime/qt/pending_callbacks.h"

namespace rehearse {

QtBackground::QtBackground(PendingCallbacks& pending) : pending_(pending) {
  // Two at a time: decoding is memory-bound, and more at once would only add to the peak.
  pool_.setMaxThreadCount(2);
}

QtBackground::~QtBackground() {
  pool_.clear();
  pool_.waitForDone();
}

void QtBackground::run(std::function<void()> work, std::function<void()> done) {
  std::uint64_t job = next_++;
  owed_.emplace(job, std::move(done));
  pool_.start([this, job, work = std::move(work)] {
    work();
    QMetaObject::invokeMethod(&inbox_, [this, job] {
      auto owed = owed_.extract(job);
      if (!owed.empty()) pending_.post(std::move(owed.mapped()));
    }, Qt::QueuedConnection);
  });
}

}  // namespace rehearse
