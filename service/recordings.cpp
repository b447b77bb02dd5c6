/*
 * Stores and reads rows of the recordings table, binding the caller's values as parameters instead
 * of writing them into the SQL text. Queries for whole recordings select kColumns and pass the
 * rows through toRecording, so those two must agree. Most queries also match on the user, but find
 * and all do not, so their callers get rows of whichever user owns them.
 */
#include "service/recordings.h"

namespace rehearse::service {
namespace {

// toRecording reads these by position, so a new column goes at the end or its indexes shift.
// upload_id is left out: a recording read back has an empty uploadId.
constexpr const char* kColumns =
    "id, user_id, category, module, ex, practice_id, transcript, vrmode, file, size, duration, "
    "saved";

Recording toRecording(const Row& r) {
  Recording rec;
  rec.id = r.integer(0);
  rec.userId = r.integer(1);
  rec.category = r.text(2);
  rec.module = r.integer(3);
  rec.ex = r.text(4);
  if (!r.isNull(5)) rec.practiceId = r.integer(5);
  rec.transcript = r.text(6);
  rec.vrmode = r.text(7);
  rec.file = r.text(8);
  rec.size = r.integer(9);
  rec.duration = r.real(10);
  rec.saved = r.text(11);
  return rec;
}

std::vector<Recording> toRecordings(const std::vector<Row>& rows) {
  std::vector<Recording> out;
  for (const auto& r : rows) out.push_back(toRecording(r));
  return out;
}

}  // namespace

std::int64_t Recordings::add(const Recording& rec) {
  SqlValue practice = nullptr;
  if (rec.practiceId) practice = *rec.practiceId;
  // An empty id is stored as NULL, which no = comparison matches, so uploads without an id are
  // never taken for repeats of one another.
  SqlValue uploadId = nullptr;
  if (!rec.uploadId.empty()) uploadId = rec.uploadId;
  return db_.insert(
      "INSERT INTO recordings (user_id, category, module, ex, practice_id, transcript, vrmode, "
      "file, size, duration, saved, upload_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {rec.userId, rec.category, rec.module, rec.ex, practice, rec.transcript, rec.vrmode, rec.file,
       rec.size, rec.duration, rec.saved, uploadId});
}

std::optional<std::int64_t> Recordings::findUpload(std::int64_t userId,
                                                   const std::string& uploadId) {
  if (uploadId.empty()) return std::nullopt;
  auto row = db_.queryOne("SELECT id FROM recordings WHERE user_id = ? AND upload_id = ?",
                          {userId, uploadId});
  if (!row) return std::nullopt;
  return row->integer(0);
}

std::optional<Recording> Recordings::find(std::int64_t id) {
  auto row =
      db_.queryOne(std::string("SELECT ") + kColumns + " FROM recordings WHERE id = ?", {id});
  if (!row) return std::nullopt;
  return toRecording(*row);
}

std::vector<Recording> Recordings::listForExercise(std::int64_t userId, std::int64_t module,
                                                   const std::string& ex) {
  return toRecordings(
      db_.query(std::string("SELECT ") + kColumns +
                    " FROM recordings WHERE user_id = ? AND category = 'interpreting' "
                    "AND module = ? AND ex = ? ORDER BY id DESC",
                {userId, module, ex}));
}

// Selects by category alone, so a recording without a practiceId is listed too.
std::vector<Recording> Recordings::listForPractices(std::int64_t userId) {
  return toRecordings(
      db_.query(std::string("SELECT ") + kColumns +
                    " FROM recordings WHERE user_id = ? AND category = 'publicspeaking' "
                    "ORDER BY id DESC",
                {userId}));
}

std::vector<Recording> Recordings::all() {
  return toRecordings(db_.query(std::string("SELECT ") + kColumns + " FROM recordings"));
}

std::optional<std::string> Recordings::removeOwn(std::int64_t id, std::int64_t userId) {
  // The file name has to be read first, as the row is gone after the delete.
  auto row = db_.queryOne("SELECT file FROM recordings WHERE id = ? AND user_id = ?", {id, userId});
  if (!row) return std::nullopt;
  // Zero changes means the row went between the two statements; only the call that really deleted
  // it gets the file name.
  if (db_.changes("DELETE FROM recordings WHERE id = ? AND user_id = ?", {id, userId}) == 0)
    return std::nullopt;
  return row->text(0);
}

}  // namespace rehearse::service
