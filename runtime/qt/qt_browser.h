#pragma once
#include "platform/browser.h"

namespace rehearse {

// The desktop's default browser.
class QtBrowser : public Browser {
 public:
  void openURL(const std::string& url) override;
};

}  // namespace rehearse
