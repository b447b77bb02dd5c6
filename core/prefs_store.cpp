/*
 * Loads a flat JSON object into a map once, in the constructor, serves reads and writes from that
 * map, and writes the whole map back on save. Setters touch memory only, so nothing reaches the
 * disk until save runs. A failure to open, read or parse the file goes through setAside, which
 * empties the map and renames the file out of the way. If the rename fails too, saveBlocked_ makes
 * later saves return false before they touch the disk.
 */
#include "core/prefs_store.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/atomic_file.h"
#include "core/utc_time.h"
#include "engine/log.h"

namespace rehearse {
namespace {

constexpr const char* storeFileName = "prefs.json";

// Takes errno as it stands, so call it straight after the operation that failed.
std::string systemError(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// A free name beside the store file; two failures within one second must not collide.
std::filesystem::path asideName(const std::filesystem::path& file) {
  std::string base = file.string() + ".corrupt-" + utcTimeText("%Y%m%dT%H%M%SZ");
  std::filesystem::path candidate = base;
  // The bare time stamp is tried first, then -1, -2 and so on: when the names ending in "Z" and
  // "Z-1" exist, the result ends in "Z-2".
  for (int n = 1; std::filesystem::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path dataFolder)
    : folder_(std::move(dataFolder)), file_(folder_ / storeFileName) {
  std::error_code ec;
  // create_directories returns true only when it made the folder, so the permissions of a folder
  // that was already there are left alone.
  if (std::filesystem::create_directories(folder_, ec))
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
  load();
}

std::string PrefsStore::getString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  auto* text = std::get_if<std::string>(&it->second);
  return text ? *text : std::string();
}

void PrefsStore::setString(std::string_view key, std::string value) {
  // Replaces the whole variant, so a key that held an integer becomes text.
  values_.insert_or_assign(std::string(key), std::move(value));
}

std::int32_t PrefsStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  auto* number = std::get_if<std::int32_t>(&it->second);
  return number ? *number : 0;
}

void PrefsStore::setInt(std::string_view key, std::int32_t value) {
  values_.insert_or_assign(std::string(key), value);
}

void PrefsStore::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;  // first launch

  std::ifstream in(file_, std::ios::binary);
  if (!in) return setAside(systemError("cannot open", file_));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return setAside(systemError("cannot read", file_));

  auto tree = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a parse failure yields a discarded value, which is no object either;
  // malformed text and a valid array such as [1] both end here.
  if (!tree.is_object()) return setAside("not a JSON object: " + file_.string());
  for (auto& [key, value] : tree.items()) {
    // 2147483647 loads, while 2147483648, 1.5, true, null or a nested object sets the whole file
    // aside.
    if (value.is_string()) {
      values_.emplace(key, value.get<std::string>());
    } else if (value.is_number_integer() && value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max()) {
      values_.emplace(key, value.get<std::int32_t>());
    } else {
      return setAside("value of \"" + key + "\" is neither text nor a 32-bit integer: " +
                      file_.string());
    }
  }
}

void PrefsStore::setAside(std::string_view why) {
  // load may have added entries before it met a bad one; dropping them keeps the store from
  // starting half filled.
  values_.clear();
  auto aside = asideName(file_);
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    // Nothing clears this flag again, so it holds for the life of the store.
    saveBlocked_ = true;
    log::error("PrefsStore: " + std::string(why) + "; could not move it aside (" + ec.message() +
               "), settings will not be saved");
    return;
  }
  log::error("PrefsStore: " + std::string(why) + "; moved aside to " + aside.string() +
             ", starting with empty settings");
}

bool PrefsStore::save() {
  if (saveBlocked_) {
    log::error("PrefsStore: not saved, the unreadable store file is still in place: " + file_.string());
    return false;
  }
  // Starting from an object makes an empty map come out as {} rather than null, which load would
  // reject.
  nlohmann::json tree = nlohmann::json::object();
  for (auto& entry : values_) std::visit([&](auto& v) { tree[entry.first] = v; }, entry.second);
  // Replacement keeps a text that is not valid UTF-8 from aborting the whole save.
  std::string text = tree.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";

  if (auto written = writeFileAtomically(file_, text); !written) {
    log::error("PrefsStore: " + written.error().message);
    return false;
  }
  return true;
}

}  // namespace rehearse
