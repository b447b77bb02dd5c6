#pragma once
// An event of a class rather than of an instance: a handler subscribed once hears every
// instance. Raised synchronously on the UI thread, over the handlers subscribed when the
// raise began; one unsubscribed during the pass is skipped, one added waits for the next.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace rehearse {

template <class... Args>
class ClassWideEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int subscribe(Handler handler) {
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
  }
  void unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
  }

  void raise(Args... args) const {
    std::vector<int> ids;
    for (const auto& [id, handler] : handlers_) ids.push_back(id);
    for (int id : ids) {
      auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& e) { return e.first == id; });
      if (it == handlers_.end()) continue;
      Handler handler = it->second;  // the handler may unsubscribe itself while it runs
      handler(args...);
    }
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

}  // namespace rehearse
