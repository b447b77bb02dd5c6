#pragma once
// Where a plain-HTTP connection waits, off the worker pool, until a whole request head has
// arrived. cpp-httplib gives every connection a worker of its own for as long as it lasts, so
// forty clients that send a header line every few seconds (or keep idle connections open)
// would hold every worker and leave a normal request waiting until it fails. Here one thread
// watches every waiting connection; a worker only ever serves a request whose head is in its
// receive buffer.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace rehearse::service {

class WaitingRoom {
 public:
  // `admit` takes a connection whose request head has arrived (or that the peer closed, or
  // whose head outgrew the header limit: the request reader answers those).
  WaitingRoom(std::function<void(int socket)> admit, std::chrono::milliseconds headDeadline,
              std::chrono::milliseconds idleDeadline);
  ~WaitingRoom();
  WaitingRoom(const WaitingRoom&) = delete;
  WaitingRoom& operator=(const WaitingRoom&) = delete;

  // A new connection has the head deadline to send its request head; one kept alive after a
  // reply has the idle deadline to start the next. A connection past its deadline is closed.
  // After stop() the connection is closed at once.
  void wait(int socket, bool fresh);
  // Closes every waiting connection; nothing is admitted afterwards.
  void stop();

 private:
  void run();
  void check(int socket);
  void close(int socket);

  std::function<void(int)> admit_;
  std::chrono::milliseconds headDeadline_, idleDeadline_;
  int epoll_ = -1, wake_ = -1;
  std::mutex mutex_;
  std::map<int, std::chrono::steady_clock::time_point> deadlines_;
  bool stopping_ = false;
  std::thread thread_;
};

// Whether the bytes hold a whole request head: the request line and headers up to the empty
// line.
bool holdsRequestHead(const char* bytes, std::size_t size);

}  // namespace rehearse::service
