/*
 * Posts recordings to named forums and lists the posts with author and recording details joined
 * in.
 */
#include "service/forum.h"

#include "service/timestamp.h"

namespace rehearse::service {

bool Forum::share(const std::string& forum, std::int64_t recordingId, std::int64_t userId) {
  // One query both checks the owner and fetches the module, so a post is always filed under its
  // recording's own module.
  auto rec = db_.queryOne("SELECT module FROM recordings WHERE id = ? AND user_id = ?",
                          {recordingId, userId});
  if (!rec) return false;
  // Sharing the same recording twice keeps one post.
  db_.execute(
      "INSERT INTO forum_posts (forum, module, recording_id, user_id, posted) "
      "VALUES (?, ?, ?, ?, ?) ON CONFLICT (forum, recording_id) DO NOTHING",
      {forum, rec->integer(0), recordingId, userId, utcTimestamp()});
  return true;
}

std::vector<ForumPost> Forum::posts(const std::string& forum, std::int64_t module) {
  // Module 0 stands for all modules, which is why the value is bound twice: 0 makes the first test
  // true for every post, 3 leaves only module 3. Highest id comes first.
  auto rows = db_.query(
      "SELECT p.id, u.name, p.posted, r.transcript, r.file, r.duration FROM forum_posts p "
      "JOIN users u ON u.id = p.user_id JOIN recordings r ON r.id = p.recording_id "
      "WHERE p.forum = ? AND (? = 0 OR p.module = ?) ORDER BY p.id DESC",
      {forum, module, module});
  std::vector<ForumPost> out;
  for (const auto& r : rows)
    out.push_back(ForumPost{r.integer(0), r.text(1), r.text(2), r.text(3), r.text(4), r.real(5)});
  return out;
}

}  // namespace rehearse::service
