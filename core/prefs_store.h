#pragma once
// The app's persistent key-value settings: text and 32-bit integer values by key.
//
// Storage is one JSON object in the file "prefs.json" of the private data folder given to the
// constructor, readable and writable by its owner only (0600). Writes change the values in
// memory; `save` makes every earlier write durable before it returns:
//   write "prefs.json.tmp" -> fsync it -> rename it over "prefs.json" -> fsync the folder,
// so a crash at any moment leaves either the old or the new file, never a mix.
//
// A store file that cannot be read or parsed is never overwritten in place (it may hold the
// only copy of a sign-in): it is renamed to "prefs.json.corrupt-<UTC time stamp>", an error line
// is logged, and the store starts empty. One store instance per data folder; UI thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace rehearse {

class PrefsStore {
 public:
  explicit PrefsStore(std::filesystem::path dataFolder);

  // An absent key, or one written with the other type, reads as empty / 0.
  std::string getString(std::string_view key) const;
  void setString(std::string_view key, std::string value);
  std::int32_t getInt(std::string_view key) const;
  void setInt(std::string_view key, std::int32_t value);

  // True when everything written so far is on disk. A failure is logged as an error and
  // leaves the previous file as it was; the values stay in memory for the next save.
  bool save();

  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<std::string, std::int32_t>;

  void load();
  void setAside(std::string_view why);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  // Set when an unreadable file could not be moved aside: saving would then overwrite it.
  bool saveBlocked_ = false;
};

}  // namespace rehearse
