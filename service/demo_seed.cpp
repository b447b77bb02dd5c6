#include "service/demo_seed.h"

#include "service/mp3_duration.h"
#include "service/recording_files.h"
#include "service/service_context.h"
#include "service/timestamp.h"

#include <cstdlib>
#include <stdexcept>

namespace rehearse::service {

DemoAccount demoAccountFromEnvironment() {
  DemoAccount account;
  if (const char* email = std::getenv("REHEARSE_DEMO_EMAIL"); email && *email)
    account.email = email;
  if (const char* password = std::getenv("REHEARSE_DEMO_PASSWORD"); password && *password)
    account.password = password;
  return account;
}

namespace {

// So that a demo shows a saved recording, its voice analysis and a forum post at once: the
// sample content's first source passage, filed under module 2, exercise 1, elementary.
void seedDemoRecording(ServiceContext& ctx, const User& user) {
  auto source = ctx.content.mediaDir() / "audio" / "vr-1.mp3";
  if (!std::filesystem::is_regular_file(source)) return;
  Recording rec;
  rec.userId = user.id;
  rec.category = "interpreting";
  rec.module = 2;
  rec.ex = "ex1_elementary";
  rec.transcript =
      "welcome to the conference on clean energy\nsolar power now supplies one fifth of our "
      "electricity\n";
  rec.vrmode = "no";
  rec.file = newRecordingFileName();
  rec.size = static_cast<std::int64_t>(std::filesystem::file_size(source));
  rec.duration = mp3DurationSeconds(source);
  rec.saved = utcTimestamp();
  std::filesystem::copy_file(source, ctx.recordingsDir / rec.file);
  auto id = ctx.recordings.add(rec);
  ctx.forum.share("interpreting", id, user.id);
}

// So that a demo can open the public speaking pre-VR panel straight away: a practice on the
// three pitch slides in the business room, planned for three minutes.
std::int64_t seedDemoPractice(ServiceContext& ctx, const User& user) {
  return ctx.practices.create(user.id, "pitch", "business", 3);
}

}  // namespace

std::string seedDemo(ServiceContext& ctx, const DemoAccount& account) {
  if (ctx.accounts.findByEmail(account.email))
    return "demo account " + account.email + " already exists";
  auto created = ctx.accounts.createUser(account.email, account.name, account.password);
  if (auto* error = std::get_if<std::string>(&created))
    throw std::runtime_error("cannot create the demo account: " + *error);
  seedDemoRecording(ctx, std::get<User>(created));
  auto practice = seedDemoPractice(ctx, std::get<User>(created));
  return "demo account " + account.email +
         " created with a saved recording shared to the forum and VR practice record " +
         std::to_string(practice);
}

}  // namespace rehearse::service
