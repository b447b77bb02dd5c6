#pragma once
// Decoded resources by path (pictures, clips), shared while anyone holds them. Of those no
// one holds any more, the most recently asked for are kept up to a budget of bytes, so a
// panel opened again soon is not decoded again; memory stays bounded by what the open scenes
// hold plus the budget, never by every picture the app has shown. A path known to be
// missing is remembered as such.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace rehearse {

template <class T>
class SharedCache {
 public:
  using Ptr = std::shared_ptr<T>;
  SharedCache(std::size_t budget, std::function<std::size_t(const T&)> bytes)
      : budget_(budget), bytes_(std::move(bytes)) {}

  // Nothing when the path is not known (or no longer held by anyone); a null pointer when it
  // is known to be missing.
  std::optional<Ptr> find(const std::string& path) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return std::nullopt;
    if (it->second.missing) return Ptr();
    Ptr value = it->second.value.lock();
    if (!value) {
      entries_.erase(it);
      return std::nullopt;
    }
    keep(it->second, path, value);
    return value;
  }

  // A null value records the path as missing.
  void put(const std::string& path, Ptr value) {
    Entry& entry = entries_[path];
    if (entry.kept) forget(entry);
    entry.value = value;
    entry.missing = !value;
    if (value) keep(entry, path, value);
    if (++puts_ % sweepEvery == 0) sweep();
  }

  std::size_t keptBytes() const { return keptBytes_; }

 private:
  static constexpr unsigned sweepEvery = 64;
  struct Kept {
    std::string path;
    Ptr value;
    std::size_t bytes;
  };
  struct Entry {
    std::weak_ptr<T> value;
    bool missing = false;
    bool kept = false;
    typename std::list<Kept>::iterator place;
  };

  void keep(Entry& entry, const std::string& path, const Ptr& value) {
    if (entry.kept) {
      recent_.splice(recent_.begin(), recent_, entry.place);
      return;
    }
    std::size_t bytes = bytes_(*value);
    recent_.push_front({path, value, bytes});
    entry.kept = true;
    entry.place = recent_.begin();
    keptBytes_ += bytes;
    while (keptBytes_ > budget_ && !recent_.empty()) forget(entries_.at(recent_.back().path));
  }
  void forget(Entry& entry) {
    keptBytes_ -= entry.place->bytes;
    recent_.erase(entry.place);
    entry.kept = false;
  }
  // Paths whose value no one holds any more go, so the index stays as small as what lives.
  void sweep() {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.missing && entry.second.value.expired(); });
  }

  std::size_t budget_;
  std::function<std::size_t(const T&)> bytes_;
  std::map<std::string, Entry> entries_;
  std::list<Kept> recent_;  // most recently asked for first
  std::size_t keptBytes_ = 0;
  unsigned puts_ = 0;
};

}  // namespace rehearse
