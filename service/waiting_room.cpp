/*
 * Holds sockets in an epoll set watched by one thread, which hands each to admit_ once check()
 * finds it ready, or closes it when its deadline passes. An entry in deadlines_, guarded by
 * mutex_, marks a socket as the room's own; erasing it comes with admitting or closing the socket.
 * stop() wakes the thread through an eventfd, joins it and closes what is left.
 */
#include "service/waiting_room.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rehearse::service {
namespace {
// cpp-httplib's own limit on a request head; a longer one is its to refuse.
constexpr std::size_t kHeadLimit = 8192;
}  // namespace

bool holdsRequestHead(const char* bytes, std::size_t size) {
  std::string_view text(bytes, size);
  return text.find("\r\n\r\n") != std::string_view::npos || text.find("\n\n") != std::string_view::npos;
}

WaitingRoom::WaitingRoom(std::function<void(int)> admit, std::chrono::milliseconds headDeadline,
                         std::chrono::milliseconds idleDeadline)
    : admit_(std::move(admit)), headDeadline_(headDeadline), idleDeadline_(idleDeadline) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  // Started last, since run() uses both descriptors at once.
  thread_ = std::thread([this] { run(); });
}

WaitingRoom::~WaitingRoom() {
  stop();
  ::close(wake_);
  ::close(epoll_);
}

void WaitingRoom::wait(int socket, bool fresh) {
  {
    // The lock covers both the entry and the registration, so the thread cannot act on a socket
    // that is only half added.
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      deadlines_[socket] = std::chrono::steady_clock::now() + (fresh ? headDeadline_ : idleDeadline_);
      // Edge-triggered: a head that arrives in pieces wakes the room once per piece, not over
      // and over while it stays unread. Bytes already there count as a first edge.
      epoll_event event{};
      event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
      event.data.fd = socket;
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) == 0) return;
      deadlines_.erase(socket);
    }
  }
  close(socket);
}

// Must not be called from admit_, which runs on the very thread joined here. A later call, such as
// the destructor's, returns early.
void WaitingRoom::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
  thread_.join();
  // No lock is needed: the thread has ended, and wait() leaves the map alone once stopping_ is
  // set.
  for (auto& [socket, deadline] : deadlines_) close(socket);
  deadlines_.clear();
}

void WaitingRoom::run() {
  std::vector<epoll_event> events(64);
  for (;;) {
    // At most a second of sleep, so the deadline of a socket added meanwhile is soon taken into
    // account.
    int timeout = 1000;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      auto now = std::chrono::steady_clock::now();
      for (auto it = deadlines_.begin(); it != deadlines_.end();) {
        if (it->second > now) {
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second - now).count();
          // The cast drops fractions: 0.4 ms left would give 0 and a busy loop, so one is added.
          timeout = std::min<int>(timeout, int(left) + 1);
          ++it;
          continue;
        }
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
        close(it->first);
        it = deadlines_.erase(it);
      }
    }
    int count = ::epoll_wait(epoll_, events.data(), int(events.size()), timeout);
    for (int i = 0; i < count; ++i) {
      if (events[i].data.fd == wake_) continue;  // stop() sets stopping_ first
      check(events[i].data.fd);
    }
  }
}

void WaitingRoom::check(int socket) {
  char head[kHeadLimit];
  // Peeking leaves the bytes in the socket for the request reader.
  ssize_t peeked = ::recv(socket, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
  if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  bool waiting = peeked > 0 && std::size_t(peeked) < sizeof head && !holdsRequestHead(head, std::size_t(peeked));
  if (waiting) return;
  {
    // The lock is released before admit_ runs, so admit_ may call wait() without deadlock.
    std::lock_guard lock(mutex_);
    if (!deadlines_.erase(socket)) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  }
  // A closed or failed connection goes too: the request reader ends it in the usual way.
  admit_(socket);
}

void WaitingRoom::close(int socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace rehearse::service
