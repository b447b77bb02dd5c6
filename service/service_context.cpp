#include "service/service_context.h"

namespace rehearse::service {
namespace {

std::filesystem::path prepared(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  return dir;
}

// Opening the database needs the data folder to exist first.
const ServiceConfig& withDataDir(const ServiceConfig& cfg) {
  std::filesystem::create_directories(cfg.dataDir);
  return cfg;
}

}  // namespace

ServiceContext::ServiceContext(ServiceConfig cfg)
    : config(std::move(cfg)),
      db(withDataDir(config).dataDir / "rehearse.sqlite"),
      accounts(db, config.passwordIterations),
      recordings(db),
      forum(db),
      practices(db),
      activity(db),
      content(config.contentDir),
      recordingsDir(prepared(config.dataDir / "recordings")),
      incomingDir(prepared(config.dataDir / "incoming")),
      legacyDir(prepared(config.dataDir / "legacy" / "upload")) {
  // Whatever was still arriving when the service last stopped is incomplete by definition.
  for (const auto& entry : std::filesystem::directory_iterator(incomingDir))
    std::filesystem::remove(entry.path());
  // A stop between a row's commit and its file's rename leaves a row without a file; a listed
  // recording must always play, so such rows go.
  for (const auto& rec : recordings.all())
    if (!std::filesystem::exists(recordingsDir / rec.file))
      recordings.removeOwn(rec.id, rec.userId);
}

}  // namespace rehearse::service
