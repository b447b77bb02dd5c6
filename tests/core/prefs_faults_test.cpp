// The settings store under the two faults a phone meets: the process killed in the middle of
// a save (power cut, the system ending the app), and a file system that is full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "full_disk.h"
#include "test_support.h"

namespace rehearse {
namespace {

using test::LogCapture;
using test::TempFolder;

// Every save writes one generation: its number, a token naming it and a value whose length
// changes with it, so a file that mixed two saves or lost its end would not read as any one.
void writeGeneration(PrefsStore& store, int generation) {
  store.setInt("generation", generation);
  store.setString(prefs::token, "token-" + std::to_string(generation));
  store.setString("payload", std::string(100 + generation % 900, char('a' + generation % 26)));
}

bool isWholeGeneration(const PrefsStore& store, int generation) {
  return store.getString(prefs::token) == "token-" + std::to_string(generation) &&
         store.getString("payload") == std::string(100 + generation % 900, char('a' + generation % 26));
}

[[noreturn]] void saveForEver(const std::filesystem::path& folder) {
  PrefsStore store(folder);
  for (int generation = store.getInt("generation") + 1;; ++generation) {
    writeGeneration(store, generation);
    store.save();
  }
}

int killsWanted() {
  const char* wanted = std::getenv("REHEARSE_PREFS_KILLS");
  return wanted ? std::atoi(wanted) : 200;
}

// A child saving in a loop is killed at a random moment, again and again; each restart must
// find one whole save, the same as or later than the one before, and never set a file aside.
// REHEARSE_PREFS_KILLS sets the number of kills (./dev fuzz runs many more).
TEST(PrefsStoreKilled, EveryRestartReadsOneWholeSaveAndNeverLosesTheStore) {
  TempFolder folder;
  {
    PrefsStore first(folder.path());
    writeGeneration(first, 0);
    ASSERT_TRUE(first.save());
  }
  std::mt19937 random(20);
  const int kills = killsWanted();
  int lastSeen = 0, advanced = 0;
  for (int kill = 0; kill < kills; ++kill) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForEver(folder.path());
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    PrefsStore restarted(folder.path());
    const int generation = restarted.getInt("generation");
    ASSERT_FALSE(log.hasError()) << "after kill " << kill << ": " << log.all();
    ASSERT_GE(generation, lastSeen) << "after kill " << kill;
    ASSERT_TRUE(isWholeGeneration(restarted, generation)) << "after kill " << kill << ", generation " << generation;
    advanced += generation > lastSeen;
    lastSeen = generation;
  }
  for (auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.json.corrupt-")) << entry.path();
  std::cout << "kills survived: " << kills << " (the store had moved on at " << advanced << " of them, "
            << lastSeen << " saves in all)\n";
}

// A write that fails part-way leaves the last saved file as it was, says why, keeps the new
// values in memory and writes them once there is room again.
TEST(PrefsStoreOnAFullDisk, KeepsThePreviousFileLogsTheErrorAndSavesOnceThereIsRoom) {
  TempFolder folder;
  PrefsStore store(folder.path());
  writeGeneration(store, 1);
  ASSERT_TRUE(store.save());
  const std::string before = test::readFile(store.file());

  writeGeneration(store, 2);
  LogCapture log;
  {
    test::FullDisk full;
    EXPECT_FALSE(store.save());
  }
  ASSERT_TRUE(log.hasError());
  EXPECT_NE(log.all().find("cannot write"), std::string::npos) << log.all();
  EXPECT_NE(log.all().find("File too large"), std::string::npos) << log.all();
  EXPECT_EQ(test::readFile(store.file()), before);
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.tmp"));
  EXPECT_TRUE(isWholeGeneration(PrefsStore(folder.path()), 1));

  EXPECT_TRUE(store.save());
  EXPECT_TRUE(isWholeGeneration(PrefsStore(folder.path()), 2));
}

}  // namespace
}  // namespace rehearse
