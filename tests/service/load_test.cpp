/*
 * Puts the service under two kinds of pressure: many large uploads at once, and many connections
 * that never finish their request. The upload test gives each body a recognisable head, sends all
 * of them from separate threads, and then compares ids, listing, audio and folders. The second
 * test holds connections open with SlowClient while an ordinary client makes one request. Time
 * limits are wide, so that a slow machine does not fail them.
 */
#include "service_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace rehearse::service::testing {
namespace {

class Load : public ServiceTest {};

TEST_F(Load, FiftyConcurrentUploadsOfOneMegabyteAreAllStoredAndListedOnce) {
  constexpr int kUploads = 50;
  constexpr std::size_t kSize = 1024 * 1024;
  auto ann = signUp("Ann", "ann@example.org");
  // Sized in advance, because thread i writes only to element i. With no growth and no shared
  // element, the threads need no lock.
  std::vector<std::string> bodies(kUploads), ids(kUploads);
  std::vector<int> statuses(kUploads, 0);
  std::vector<std::string> errors(kUploads);
  for (int i = 0; i < kUploads; ++i) {
    bodies[i] = std::string(kSize, static_cast<char>('a' + i % 26));
    // The fill letter repeats after 26 uploads, so the head is what identifies a body. Adding 1000
    // keeps the number at four digits: "upload-1000-----" is 7 + 4 + 5 = 16 characters, exactly
    // what it replaces, and the size stays at kSize.
    bodies[i].replace(0, 16, "upload-" + std::to_string(i + 1000) + "-----");
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kUploads; ++i) {
    // The index is captured by value, since the loop changes its own i while the thread runs.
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
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(120)) << "the whole burst is bounded, generously";

  for (int i = 0; i < kUploads; ++i)
    EXPECT_EQ(statuses[i], 200) << "upload " << i << ": " << errors[i];
  // A failed upload leaves its id empty, and a duplicate id collapses in the set; either brings
  // the size below 50 once there are two empty ones or one duplicate.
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
    // The 16 bytes written above are enough to tell which upload this is, so 50 different heads
    // mean that no recording was overwritten by another.
    contents.insert(audio->body.substr(0, 16));
  }
  EXPECT_EQ(listedIds, std::set<std::string>(ids.begin(), ids.end()));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kUploads))
      << "each upload kept its own bytes";
  EXPECT_EQ(filesIn(ctx_->recordingsDir), static_cast<std::size_t>(kUploads));
  EXPECT_EQ(filesIn(ctx_->incomingDir), 0u);
}

// A client that opens a connection and sends its request head a line at a time.
class SlowClient {
 public:
  explicit SlowClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Ends after a complete header line but without the blank line that closes a head, so the
    // server has to keep waiting.
    send("GET /service/interpreting_new.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  ~SlowClient() { ::close(socket_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a write to a connection the server has closed into an ignored error;
  // otherwise SIGPIPE would end the whole test program.
  void send(const std::string& text) { (void)::send(socket_, text.data(), text.size(), MSG_NOSIGNAL); }
  // The rest of the head, then the reply's status line.
  std::string finish() {
    send("\r\n");
    char reply[64] = {};
    // MSG_WAITALL keeps a reply that arrives in pieces from being cut short. One byte of the
    // buffer stays zero as the terminator.
    ssize_t got = ::recv(socket_, reply, sizeof reply - 1, MSG_WAITALL);
    // "HTTP/1.1 200 OK" is 15 characters long. An empty string stands for a closed or failed
    // connection.
    return got > 0 ? std::string(reply, std::size_t(got)).substr(0, 15) : "";
  }

 private:
  int socket_;
  bool connected_ = false;
};

// Forty clients more than the workers, each adding a header line now and then and never ending
// its head: a normal request is still answered at once, and a slow client that does end its
// head is answered too.
TEST_F(Load, ANormalRequestIsAnsweredWhileFortySlowClientsTrickleTheirHeads) {
  constexpr int kSlowClients = 40;
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < kSlowClients; ++i) {
    // Held by pointer because each client owns its socket: a copy made when the vector grows would
    // leave two destructors closing the same descriptor.
    slow.push_back(std::make_unique<SlowClient>(port_));
    ASSERT_TRUE(slow.back()->connected());
  }
  std::atomic<bool> answered = false;
  std::thread trickle([&] {
    // A header line a second from each, for as long as the normal request takes (bounded).
    for (int round = 0; round < 30 && !answered; ++round) {
      for (auto& client : slow) client->send("X-Slow: " + std::to_string(round) + "\r\n");
      for (int tick = 0; tick < 10 && !answered; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  auto normal = client();
  normal.set_read_timeout(std::chrono::seconds(10));
  auto res = normal.Get("/service/interpreting_new.json");
  answered = true;
  // Joined before the first ASSERT, because returning with a joinable thread would terminate the
  // program. It also means that nothing else is writing to the sockets when finish() is called.
  trickle.join();
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(slow.front()->finish(), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace rehearse::service::testing
