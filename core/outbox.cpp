/*
 * Stores uploads on disk as numbered folders, each holding form.json and recording.mp3, and turns
 * them back into forms that can be sent. keepInOutbox looks for the upload's id among the stored
 * entries, checks the limits, picks a number and has writeEntry put the folder in place. Listing
 * goes the other way, from folder names through readEntry to entries without their recording.
 * nameUpload has to run before keepInOutbox, or there is no id to compare. Nothing here takes a
 * lock, so callers must not keep two uploads at once.
 */
#include "core/outbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "core/checksum.h"
#include "core/files.h"
#include "core/service_config.h"
#include "core/utc_time.h"
#include "engine/log.h"
#include "platform/background.h"

namespace rehearse {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string formFile = "form.json";
const std::string recordingFile = "recording.mp3";
const std::string tokenField = "token";
constexpr int nameDigits = 8;
// Indexed by UploadBase, so the order must match the enumerators. The names are also written to
// form.json and hashed into upload ids: renaming one makes stored entries unreadable and gives the
// same upload a new id.
constexpr std::array<const char*, 3> baseNames{"service", "site", "legacy"};

std::optional<UploadBase> baseNamed(const std::string& name) {
  for (std::size_t i = 0; i < baseNames.size(); ++i)
    if (name == baseNames[i]) return UploadBase(i);
  return std::nullopt;
}

// Entry folders are plain sequence numbers; anything else in the folder is not an entry.
std::optional<unsigned long> sequenceOf(const std::string& name) {
  // The exact length keeps out the hidden working folders: ".00000012.part" has 14 characters.
  if (name.size() != nameDigits) return std::nullopt;
  unsigned long value = 0;
  auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), value);
  // from_chars stops at the first character it cannot use, so "0000012a" parses as 12 and only the
  // end check turns it down.
  if (failure != std::errc{} || end != name.data() + name.size()) return std::nullopt;
  return value;
}

std::vector<std::string> entryNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    std::string name = item.path().filename().string();
    if (sequenceOf(name) && item.is_directory(ec)) names.push_back(name);
  }
  // Names are zero-padded to one width, so text order is number order: "00000009" comes before
  // "00000010".
  std::sort(names.begin(), names.end());
  return names;
}

std::string nextName(const std::vector<std::string>& names) {
  // One past the highest number, not the first gap: 00000003 and 00000007 give 00000008. Once the
  // newest entry is removed, its number can come up again. The dereference relies on names that
  // entryNames has already checked.
  unsigned long next = names.empty() ? 1 : *sequenceOf(names.back()) + 1;
  char text[nameDigits + 1];
  std::snprintf(text, sizeof text, "%0*lu", nameDigits, next);
  return text;
}

std::uintmax_t bytesUnder(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  return total;
}

// The recording's bytes are left out; they live in their own file. Fields are stored as [name,
// value] pairs in an array rather than as an object, which keeps their order and allows repeated
// names.
json formJson(const OutboxEntry& entry) {
  json fields = json::array();
  for (const FormField& f : entry.form.fields)
    fields.push_back({f.name, f.name == tokenField ? "" : f.value});
  return {{"base", baseNames[std::size_t(entry.form.base)]},
          {"path", entry.form.path},
          {"fields", fields},
          {"file",
           {{"field", entry.form.file.field},
            {"fileName", entry.form.file.fileName},
            {"contentType", entry.form.file.contentType}}},
          {"userid", entry.userid},
          {"created", entry.created},
          {"refusedStatus", entry.refusedStatus}};
}

// An error for a form that is not one this code wrote; the JSON accessors throw on one.
Result<OutboxEntry> entryFromJson(const std::string& name, const json& j) try {
  OutboxEntry entry;
  entry.name = name;
  auto base = baseNamed(j.at("base").get<std::string>());
  if (!base) return Error{"unknown base"};
  entry.form.base = *base;
  entry.form.path = j.at("path").get<std::string>();
  for (const json& f : j.at("fields"))
    entry.form.fields.push_back({f.at(0).get<std::string>(), f.at(1).get<std::string>()});
  const json& file = j.at("file");
  entry.form.file.field = file.at("field").get<std::string>();
  entry.form.file.fileName = file.at("fileName").get<std::string>();
  entry.form.file.contentType = file.at("contentType").get<std::string>();
  entry.userid = j.at("userid").get<std::string>();
  entry.created = j.at("created").get<std::string>();
  entry.refusedStatus = j.at("refusedStatus").get<int>();
  return entry;
} catch (const json::exception& e) {
  return Error{e.what()};
}

Result<> writeJson(const fs::path& file, const json& j) {
  std::string text = j.dump(2);
  std::string error;
  if (!writeFileReplacing(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          &error))
    return Error{error};
  return {};
}

// Both files under a hidden name, then one rename: the entry appears whole or not at all.
bool writeEntry(const fs::path& folder, const OutboxEntry& entry, const Bytes& recording,
                std::string& error) {
  const fs::path part = folder / ("." + entry.name + ".part");
  std::error_code ec;
  // Clears what an interrupted write left under this number, so that no old file ends up in the
  // new entry.
  fs::remove_all(part, ec);
  fs::create_directories(part, ec);
  bool written = !ec && writeFileReplacing(part / recordingFile, recording, &error);
  if (written) {
    auto form = writeJson(part / formFile, formJson(entry));
    if (!form) error = form.error().message;
    written = form.ok();
  }
  // ec still holds the result of create_directories here; the two writes report through error
  // instead.
  if (ec) error = "could not make " + part.string() + ": " + ec.message();
  if (written) {
    fs::rename(part, folder / entry.name, ec);
    if (ec) error = "could not move " + part.string() + " into place: " + ec.message();
    written = !ec;
  }
  if (!written) fs::remove_all(part, ec);
  return written;
}

std::optional<OutboxEntry> readEntry(const fs::path& folder, const std::string& name) {
  auto text = readWholeFile(folder / name / formFile);
  if (text) {
    // With exceptions off, broken JSON comes back as a discarded value, so it ends at the same log
    // line as a missing file or a form of the wrong shape.
    json form = json::parse(text->begin(), text->end(), nullptr, false);
    if (!form.is_discarded())
      if (auto entry = entryFromJson(name, form)) return std::move(*entry);
  }
  log::error("Outbox: the entry " + (folder / name).string() + " cannot be read and is left as it is");
  return std::nullopt;
}

}  // namespace

fs::path outboxFolder(const fs::path& dataFolder) { return dataFolder / "outbox"; }

void nameUpload(UploadForm& form) { nameUpload(form, fnv1a64(form.file.bytes)); }

// Builds 32 hex digits: 16 for the file checksum, then 16 for a running hash over base, path and
// the remaining fields in order. A checksum of 0x1f gives the first half "000000000000001f". Call
// it once the fields are filled in, since later changes do not reach the id.
void nameUpload(UploadForm& form, std::uint64_t fileChecksum) {
  // Each text ends in a zero byte, so that "ab" + "c" and "a" + "bc" differ.
  auto text = [](std::uint64_t hash, std::string_view more) {
    const std::uint8_t end = 0;
    hash = fnv1a64({reinterpret_cast<const std::uint8_t*>(more.data()), more.size()}, hash);
    return fnv1a64({&end, 1}, hash);
  };
  std::uint64_t what = text(fnv1a64Start, baseNames[std::size_t(form.base)]);
  what = text(what, form.path);
  for (const FormField& f : form.fields)
    if (f.name != tokenField && f.name != "deviceid" && f.name != "audiotext" &&
        f.name != uploadIdField)
      what = text(text(what, f.name), f.value);
  char id[33];
  std::snprintf(id, sizeof id, "%016llx%016llx",
                static_cast<unsigned long long>(fileChecksum),
                static_cast<unsigned long long>(what));
  form.fields.push_back({uploadIdField, id});
}

std::string uploadIdOf(const std::vector<FormField>& fields) {
  for (const FormField& f : fields)
    if (f.name == uploadIdField) return f.value;
  return {};
}

// The duplicate check comes before the limits, so an upload already stored is reported as kept
// even when the outbox is full. Its entry keeps its old refusedStatus; the one passed in is not
// applied.
KeepOutcome keepInOutbox(const fs::path& folder, const UploadForm& form, const std::string& userid,
                         int refusedStatus, const OutboxLimits& limits, std::string& error,
                         std::string* keptAs) {
  // An upload without an id skips the check: uploadIdOf returns an empty text for entries without
  // one too, and they would all match.
  if (const std::string id = uploadIdOf(form.fields); !id.empty())
    for (const OutboxEntry& entry : outboxEntries(folder))
      if (uploadIdOf(entry.form.fields) == id) {
        if (keptAs) *keptAs = entry.name;
        return KeepOutcome::kept;
      }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "could not make " + folder.string() + ": " + ec.message();
    return KeepOutcome::notWritten;
  }
  // What a removal set aside and did not delete (the app ended first) goes before the
  // limits are counted.
  for (const auto& item : fs::directory_iterator(folder, ec))
    if (const std::string name = item.path().filename().string(); name.starts_with(".") && name.ends_with(".gone"))
      fs::remove_all(item.path(), ec);
  ec.clear();
  auto names = entryNames(folder);
  std::uintmax_t held = bytesUnder(folder);
  // At the default limits the fiftieth entry is taken and the fifty-first is not. For bytes,
  // 480,000,000 held plus a recording of 28,000,000 makes 508,000,000, which is over; landing
  // exactly on 500,000,000 is allowed.
  if (names.size() >= limits.entries || held + form.file.bytes.size() > limits.bytes) {
    error = "the outbox already holds " + std::to_string(names.size()) + " entries, " +
            std::to_string(held) + " bytes";
    return KeepOutcome::full;
  }
  OutboxEntry entry{nextName(names), form, userid, utcTimeText("%Y-%m-%dT%H:%M:%SZ"),
                    refusedStatus};
  if (!writeEntry(folder, entry, form.file.bytes, error)) return KeepOutcome::notWritten;
  if (keptAs) *keptAs = entry.name;
  return KeepOutcome::kept;
}

std::vector<OutboxEntry> outboxEntries(const fs::path& folder) {
  std::vector<OutboxEntry> entries;
  for (const std::string& name : entryNames(folder))
    if (auto entry = readEntry(folder, name)) entries.push_back(std::move(*entry));
  return entries;
}

std::optional<OutboxEntry> outboxEntryNamed(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // Checking the name first confines the lookup to entry folders, so ".." gives nothing. A folder
  // that is gone also returns here, without the error readEntry would log.
  if (!sequenceOf(name) || !fs::is_directory(folder / name, ec)) return std::nullopt;
  return readEntry(folder, name);
}

std::vector<OutboxEntry> outboxEntriesOf(const fs::path& folder, const std::string& userid) {
  std::vector<OutboxEntry> entries = outboxEntries(folder);
  std::erase_if(entries, [&](const OutboxEntry& e) { return e.userid != userid; });
  return entries;
}

std::optional<Bytes> outboxRecording(const fs::path& folder, const OutboxEntry& entry) {
  return readWholeFile(folder / entry.name / recordingFile);
}

std::vector<FormField> fieldsToSend(const OutboxEntry& entry, const std::string& token) {
  std::vector<FormField> fields = entry.form.fields;
  for (FormField& f : fields)
    if (f.name == tokenField) f.value = token;
  return fields;
}

std::string uploadUrl(const ServiceConfig& config, const UploadForm& form) {
  switch (form.base) {
    case UploadBase::site: return config.SiteBaseUrl + form.path;
    case UploadBase::legacy: return config.LegacyBaseUrl + form.path;
    case UploadBase::service: break;
  }
  return config.ServiceBaseUrl + form.path;
}

// Rewrites the whole form.json from `entry`, so pass one read recently: older values would replace
// what is on disk. The recording is untouched.
Result<> markRefused(const fs::path& folder, const OutboxEntry& entry, int status) {
  OutboxEntry marked = entry;
  marked.refusedStatus = status;
  return writeJson(folder / entry.name / formFile, formJson(marked));
}

// Renamed aside first, so that an entry half removed can never be listed and sent again.
Result<> removeFromOutbox(const fs::path& folder, const OutboxEntry& entry, Background* background) {
  const fs::path gone = folder / ("." + entry.name + ".gone");
  std::error_code ec;
  // Renaming onto a folder that still has files in it normally fails. Numbers can be reused, which
  // is why keepInOutbox clears old ".gone" folders before it picks a name.
  fs::rename(folder / entry.name, gone, ec);
  if (ec) return Error{"could not remove " + (folder / entry.name).string() + ": " + ec.message()};
  // Holds its own copy of the path because it may run after this function has returned. A failed
  // delete is ignored and left to the sweep in keepInOutbox.
  auto discard = [gone] {
    std::error_code ignored;
    fs::remove_all(gone, ignored);
  };
  if (background) background->run(discard, [] {});
  else discard();
  return {};
}

}  // namespace rehearse
