#pragma once
// An event that components listen to. Every connection names the component that owns the
// handler, and it ends by itself when that component is destroyed (from the moment its
// object is marked for destruction) or its scene unloads: a handler that captures `this`
// can never run on a component that is gone, and nobody writes an unsubscribe for it.
//
// Raising is synchronous, on the UI thread, over the connections that existed when the
// raise began: one ended during the pass is skipped, one made during it waits for the next.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/component.h"

namespace rehearse {

// A handle on one connection, for an owner that must end it before it goes (a component
// that listens only while it is enabled). Dropping the handle leaves the connection alone.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<bool> live) : live_(std::move(live)) {}

  void disconnect() {
    if (auto live = live_.lock()) *live = false;
    live_.reset();
  }
  bool connected() const {
    auto live = live_.lock();
    return live && *live;
  }

 private:
  std::weak_ptr<bool> live_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Connection connect(const Component& owner, Handler handler) {
    prune();
    auto slot = std::make_shared<Slot>(Slot{owner.lifetime(), std::move(handler), std::make_shared<bool>(true)});
    slots_.push_back(slot);
    return Connection(slot->live);
  }

  void raise(Args... args) const {
    // The snapshot keeps each slot alive while its handler runs, even if the handler ends
    // its own connection.
    const auto snapshot = slots_;
    for (const auto& slot : snapshot)
      if (slot->active()) slot->handler(args...);
  }

  // Connections whose owner is still there and that nobody ended.
  std::size_t connectionCount() const {
    return std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->active(); });
  }

 private:
  struct Slot {
    std::weak_ptr<const void> owner;
    Handler handler;
    std::shared_ptr<bool> live;
    bool active() const { return *live && !owner.expired(); }
  };

  void prune() {
    std::erase_if(slots_, [](const auto& s) { return !s->active(); });
  }

  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace rehearse
