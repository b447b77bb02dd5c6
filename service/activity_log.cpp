/*
 * Writes one row per activity entry, stamped with the time of writing.
 */
#include "service/activity_log.h"

#include "service/timestamp.h"

namespace rehearse::service {

void ActivityLog::add(const ActivityEntry& e) {
  // Starts as SQL NULL, so a missing ex is stored differently from an empty one.
  SqlValue ex = nullptr;
  if (e.ex) ex = *e.ex;
  db_.execute(
      "INSERT INTO activity_log (user_id, module, ex, category, op, logged) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {e.userId, e.module, ex, e.category, e.op, utcTimestamp()});
}

}  // namespace rehearse::service
