/*
 * Stores prepared practices in the database and reads them back for their owner. The values are
 * bound as parameters, never joined into the SQL text.
 */
#include "service/practices.h"

#include "service/timestamp.h"

namespace rehearse::service {

std::int64_t Practices::create(std::int64_t userId, const std::string& slideSet,
                               const std::string& scene, std::int64_t esttime) {
  return db_.insert(
      "INSERT INTO practices (user_id, slide_set, scene, esttime, created) VALUES (?, ?, ?, ?, ?)",
      {userId, slideSet, scene, esttime, utcTimestamp()});
}

std::optional<Practice> Practices::findOwn(std::int64_t id, std::int64_t userId) {
  auto row = db_.queryOne(
      "SELECT id, user_id, slide_set, scene, esttime FROM practices WHERE id = ? AND user_id = ?",
      {id, userId});
  if (!row) return std::nullopt;
  // Columns are read by position, so the SELECT list and the fields of Practice must keep the same
  // order.
  return Practice{row->integer(0), row->integer(1), row->text(2), row->text(3), row->integer(4)};
}

}  // namespace rehearse::service
