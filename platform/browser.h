#pragma once
#include <string>

namespace rehearse {

// The phone's own web browser, outside the app.
class Browser {
 public:
  virtual ~Browser() = default;
  virtual void openURL(const std::string& url) = 0;
};

}  // namespace rehearse
