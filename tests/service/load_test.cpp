#include "service_fixture.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace rehearse::service::testing {
namespace {

class Load : public ServiceTest {};

TEST_F(Load, FiftyConcurrentUploadsOfOneMegabyteAreAllStoredAndListedOnce) {
  constexpr int kUploads = 50;
  constexpr std::size_t kSize = 1024 * 1024;
  auto ann = signUp("Ann", "ann@example.org");
  std::vector<std::string> bodies(kUploads), ids(kUploads);
  std::vector<int> statuses(kUploads, 0);
  std::vector<std::string> errors(kUploads);
  for (int i = 0; i < kUploads; ++i) {
    bodies[i] = std::string(kSize, static_cast<char>('a' + i % 26));
    bodies[i].replace(0, 16, "upload-" + std::to_string(i + 1000) + "-----");
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kUploads; ++i) {
    threads.emplace_back([&, i] {
      auto res = uploadAudio(ann, bodies[i], "2", "ex1_elementary", "take " + std::to_string(i));
      if (!res) {
        errors[i] = httplib::to_string(res.error());
        return;
      }
      statuses[i] = res->status;
      ids[i] = nlohmann::json::parse(res->body, nullptr, false).value("id", "");
    });
  }
  for (auto& t : threads) t.join();
  // How long the burst takes is a figure, not a check: it depends on what else the machine
  // is doing. A service that stalls is caught by the test's timeout.
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("burst_seconds", std::to_string(elapsed));
  std::printf("%d uploads of 1 MB stored in %.2f s\n", kUploads, elapsed);

  for (int i = 0; i < kUploads; ++i)
    EXPECT_EQ(statuses[i], 200) << "upload " << i << ": " << errors[i];
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(),
            static_cast<std::size_t>(kUploads));

  auto form = ann.credentials();
  form.emplace("module", "2");
  form.emplace("ex", "ex1_elementary");
  auto listed = post("/service/api/get_saved_record.php", form)["data"];
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kUploads));
  std::set<std::string> listedIds, contents;
  std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
  for (const auto& item : listed) {
    listedIds.insert(item["id"].get<std::string>());
    auto audio = client().Get(item["audio"].get<std::string>().substr(prefix.size()));
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->body.size(), kSize);
    contents.insert(audio->body.substr(0, 16));
  }
  EXPECT_EQ(listedIds, std::set<std::string>(ids.begin(), ids.end()));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kUploads))
      << "each upload kept its own bytes";
  EXPECT_EQ(filesIn(ctx_->recordingsDir), static_cast<std::size_t>(kUploads));
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
}

}  // namespace
}  // namespace rehearse::service::testing
