#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rehearse::service {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A bound SQL value. Every value from outside reaches SQLite through a binding like this,
// never through the statement text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Row {
 public:
  explicit Row(std::vector<SqlValue> columns) : columns_(std::move(columns)) {}
  std::int64_t integer(std::size_t i) const;
  double real(std::size_t i) const;
  std::string text(std::size_t i) const;
  bool isNull(std::size_t i) const {
    return std::holds_alternative<std::nullptr_t>(columns_.at(i));
  }

 private:
  std::vector<SqlValue> columns_;
};

// One SQLite connection shared by all request threads. Calls are serialised by a mutex:
// the statements are tiny and the service is for development, so one writer at a time is
// simpler than a pool and cannot deadlock on SQLite's own locks.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void execute(std::string_view sql, const std::vector<SqlValue>& params = {});
  std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params = {});
  std::optional<Row> queryOne(std::string_view sql, const std::vector<SqlValue>& params = {});
  // Runs an INSERT and returns the new row id, read under the same lock.
  std::int64_t insert(std::string_view sql, const std::vector<SqlValue>& params);
  int changes(std::string_view sql, const std::vector<SqlValue>& params);

 private:
  std::vector<Row> run(std::string_view sql, const std::vector<SqlValue>& params);
  void createSchema();

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace rehearse::service
