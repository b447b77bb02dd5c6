/*
 * Keeps one SQLite connection, brings its schema up to date and runs parameterised statements
 * whose rows are copied out as plain values. The public methods take the mutex, directly or
 * through query, and leave the work to run, which prepares, binds, steps to the end and finalizes.
 * run takes no lock itself, so createSchema can use it during construction. SQLite errors become
 * DatabaseError with SQLite's own message.
 */
#include "service/database.h"

#include <sqlite3.h>

#include <memory>

namespace rehearse::service {
namespace {

// Lets a Statement finalize itself on each way out of run, also when binding or stepping throws.
struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// index counts from 1, as SQLite numbers its parameters. SQLITE_TRANSIENT makes SQLite copy the
// text, so the value need not outlive this call.
void bind(sqlite3* db, sqlite3_stmt* stmt, int index, const SqlValue& value) {
  int rc = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>)
          return sqlite3_bind_null(stmt, index);
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return sqlite3_bind_int64(stmt, index, v);
        else if constexpr (std::is_same_v<T, double>)
          return sqlite3_bind_double(stmt, index, v);
        else
          return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT);
      },
      value);
  if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db));
}

SqlValue column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return std::int64_t{sqlite3_column_int64(stmt, i)};
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
      return nullptr;
    default: {
      // Blobs land here as well as text. The text call comes before the byte count because it may
      // convert the value, and the count then fits the converted form. Passing the length keeps
      // embedded NUL bytes.
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    }
  }
}

constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  created TEXT NOT NULL,
  PRIMARY KEY (user_id, device_id)
);
CREATE TABLE IF NOT EXISTS recordings (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  category TEXT NOT NULL,
  module INTEGER NOT NULL,
  ex TEXT NOT NULL,
  practice_id INTEGER,
  transcript TEXT NOT NULL,
  vrmode TEXT NOT NULL,
  file TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  duration REAL NOT NULL,
  saved TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS recordings_by_exercise ON recordings (user_id, category, module, ex);
CREATE TABLE IF NOT EXISTS forum_posts (
  id INTEGER PRIMARY KEY,
  forum TEXT NOT NULL,
  module INTEGER NOT NULL,
  recording_id INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  posted TEXT NOT NULL,
  UNIQUE (forum, recording_id)
);
CREATE TABLE IF NOT EXISTS activity_log (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  module INTEGER NOT NULL,
  ex TEXT,
  category TEXT NOT NULL,
  op TEXT NOT NULL,
  logged TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS practices (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  slide_set TEXT NOT NULL,
  scene TEXT NOT NULL,
  esttime INTEGER NOT NULL,
  created TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS legacy_uploads (
  id INTEGER PRIMARY KEY,
  legacy_user TEXT NOT NULL,
  file TEXT NOT NULL,
  size INTEGER NOT NULL,
  uploaded TEXT NOT NULL
);
)sql";

}  // namespace

// Converts instead of failing: a REAL 2.9 gives 2, and NULL or text gives 0, so only isNull can
// tell a missing value from a zero. An index past the last column throws std::out_of_range.
std::int64_t Row::integer(std::size_t i) const {
  const auto& v = columns_.at(i);
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
  return 0;
}

double Row::real(std::size_t i) const {
  const auto& v = columns_.at(i);
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
  return 0.0;
}

// Integers come back in decimal; NULL and REAL both give an empty string.
std::string Row::text(std::size_t i) const {
  const auto& v = columns_.at(i);
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  return {};
}

Database::Database(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite normally supplies a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the close.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DatabaseError("cannot open " + file.string() + ": " + message);
  }
  // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  createSchema();
}

Database::~Database() { sqlite3_close(db_); }

// The id an app gives each upload came later than the table: a database of an earlier
// service gets the column, empty for the rows it has.
constexpr const char* kUploadIds =
    "CREATE UNIQUE INDEX IF NOT EXISTS recordings_by_upload ON recordings (user_id, upload_id);";

// The order matters: the recordings table must exist before its columns are looked up, and
// upload_id must exist before kUploadIds can index it. ALTER TABLE has no IF NOT EXISTS for
// columns, hence the lookup; once the column is there it returns a row and the ALTER is skipped.
// Older rows hold NULL in upload_id, which a unique index in SQLite accepts any number of times.
void Database::createSchema() {
  char* error = nullptr;
  const char* pragmas = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";
  auto exec = [&](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK; };
  bool ok = exec(pragmas) && exec(kSchema);
  if (ok && run("SELECT 1 FROM pragma_table_info('recordings') WHERE name = 'upload_id'", {}).empty())
    ok = exec("ALTER TABLE recordings ADD COLUMN upload_id TEXT;");
  // After a failure the short circuit runs no further exec, so error still holds the message of
  // the one that failed.
  if (!ok || !exec(kUploadIds)) {
    std::string message = error ? error : "schema failed";
    sqlite3_free(error);
    throw DatabaseError(message);
  }
}

// Needs mutex_ held by the caller, except during construction. params[0] goes to the first ?, and
// a placeholder without a value stays NULL. Only the first statement in sql is compiled and run.
std::vector<Row> Database::run(std::string_view sql, const std::vector<SqlValue>& params) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw DatabaseError(sqlite3_errmsg(db_));
  Statement stmt(raw);
  for (std::size_t i = 0; i < params.size(); ++i)
    bind(db_, raw, static_cast<int>(i + 1), params[i]);
  std::vector<Row> rows;
  for (;;) {
    // A write without result rows reports SQLITE_DONE on the first step, so it passes through the
    // same loop and returns no rows.
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw DatabaseError(sqlite3_errmsg(db_));
    std::vector<SqlValue> columns;
    for (int i = 0, n = sqlite3_column_count(raw); i < n; ++i) columns.push_back(column(raw, i));
    rows.emplace_back(std::move(columns));
  }
  return rows;
}

void Database::execute(std::string_view sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  run(sql, params);
}

std::vector<Row> Database::query(std::string_view sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  return run(sql, params);
}

std::optional<Row> Database::queryOne(std::string_view sql, const std::vector<SqlValue>& params) {
  // query locks for itself; taking the mutex here too would deadlock, since std::mutex is not
  // recursive.
  auto rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::int64_t Database::insert(std::string_view sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  run(sql, params);
  // SQLite keeps this id per connection, so another thread's insert could replace it if the lock
  // were released first. A statement that inserts nothing leaves the earlier id in place.
  return sqlite3_last_insert_rowid(db_);
}

int Database::changes(std::string_view sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  run(sql, params);
  // Counts the rows the statement touched directly; rows removed by a cascade are not included.
  return sqlite3_changes(db_);
}

}  // namespace rehearse::service
