// HomeEvents: documents that a page offers with a "download" or "downloads" command.
#include "core/downloads.h"
#include "entry/home_events.h"

namespace rehearse {

// The step itself is shared with the interpreting module's document downloads.
void HomeEvents::downloadFileAndShare(const std::string& url) {
  start(rehearse::downloadFileAndShare(*this, panelLoading, url));
}

}  // namespace rehearse
