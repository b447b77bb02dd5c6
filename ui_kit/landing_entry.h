#pragma once
// The landing panel as the other controllers see it. The modules go back to it, but entry/
// links the modules and not the other way round, so they reach it through this header alone:
// the landing panel's controller sits beside theirs on the scene's controller object.
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/log.h"

namespace rehearse {

class LandingEntry {
 public:
  virtual void startMoveIn() = 0;

 protected:
  ~LandingEntry() = default;
};

// Opens the landing panel from the controller `from`, which is named in the log when the
// scene put no landing panel controller beside it.
inline void startLanding(const Component& from, std::string_view caller) {
  if (auto* landing = from.getComponent<LandingEntry>())
    landing->startMoveIn();
  else
    log::error(std::string(caller) + ": no landing panel controller beside it on " +
               from.object().name());
}

}  // namespace rehearse
