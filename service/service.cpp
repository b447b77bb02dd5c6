#include "service/service.h"

#include "service/json_reply.h"
#include "service/request_log.h"
#include "service/routes.h"
#include "service/service_context.h"
#include "service/upload_receiver.h"
#include "service/waiting_room.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace rehearse::service {
namespace {

// Enough workers that a burst of uploads is read side by side rather than queued.
constexpr std::size_t kWorkerThreads = 32;
// Room for the text parts and multipart framing around a file of the full limit.
constexpr std::size_t kFormOverhead = 1024 * 1024;

// cpp-httplib as Debian builds it listens with a backlog of 5, so a burst of connections
// overflows the accept queue and the kernel drops some of them mid-request. Listening again on
// the bound socket raises the backlog; the socket is only reachable from a subclass.
struct Backlog {
  virtual ~Backlog() = default;
  virtual void widen() = 0;
};

template <class Base>
class WideBacklogServer : public Base, public Backlog {
 public:
  using Base::Base;
  void widen() override { ::listen(this->svr_sock_, SOMAXCONN); }
};

// A connection of its own, read and written with the server's time-outs. It reads only what
// the request reader asks for, so bytes of a next request stay in the socket for the waiting
// room.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int socket, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout)
      : socket_(socket), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}
  bool is_readable() const override { return ready(POLLIN, readTimeout_); }
  bool is_writable() const override { return ready(POLLOUT, writeTimeout_); }
  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    return ::recv(socket_, ptr, size, 0);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(socket_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return socket_; }

 private:
  bool ready(short what, std::chrono::microseconds timeout) const {
    pollfd fd{socket_, what, 0};
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count());
    return ::poll(&fd, 1, ms) > 0 && (fd.revents & (what | POLLHUP | POLLERR));
  }
  void address(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    char text[INET6_ADDRSTRLEN] = "";
    if (name(socket_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return;
    if (storage.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&storage);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
      auto* in = reinterpret_cast<sockaddr_in6*>(&storage);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }
  int socket_;
  std::chrono::microseconds readTimeout_, writeTimeout_;
};

// The plain-HTTP server: connections wait in the waiting room between requests, and a worker
// serves one request at a time. (The TLS server, which tests use, keeps the library's way: its
// bytes cannot be read for a whole head before the handshake.)
class PlainServer : public WideBacklogServer<httplib::Server> {
 public:
  PlainServer()
      : room_([this](int socket) { admit(socket); }, std::chrono::seconds(kHeadSeconds),
              std::chrono::seconds(kIdleSeconds)) {}
  ~PlainServer() override { room_.stop(); }

  // Called after installHandlers, whose pool this replaces with one that empties the waiting
  // room before it stops.
  void useWaitingRoom() {
    new_task_queue = [this] {
      auto* pool = new Pool(kWorkerThreads, room_);
      std::lock_guard lock(poolMutex_);
      pool_ = pool;
      return pool;
    };
  }

 private:
  // Enough for a slow network; a head that takes longer is not a client the service waits for.
  static constexpr int kHeadSeconds = 10;
  static constexpr int kIdleSeconds = 5;

  class Pool : public httplib::ThreadPool {
   public:
    Pool(std::size_t threads, WaitingRoom& room) : ThreadPool(threads), room_(room) {}
    void shutdown() override {
      room_.stop();
      ThreadPool::shutdown();
    }

   private:
    WaitingRoom& room_;
  };

  bool process_and_close_socket(socket_t socket) override {
    room_.wait(socket, true);
    return true;
  }
  void admit(int socket) {
    std::lock_guard lock(poolMutex_);
    pool_->enqueue([this, socket] { serveOne(socket); });
  }
  void serveOne(int socket) {
    ConnectionStream stream(socket, std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_),
                            std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    bool closed = false;
    bool served = process_request(stream, /*close_connection=*/false, closed, nullptr);
    if (served && !closed && is_running()) {
      room_.wait(socket, false);
      return;
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
  }

  WaitingRoom room_;
  std::mutex poolMutex_;
  Pool* pool_ = nullptr;
};

std::unique_ptr<httplib::Server> makeServer(const ServiceConfig& config) {
  if (!config.tls()) return std::make_unique<PlainServer>();
  auto server = std::make_unique<WideBacklogServer<httplib::SSLServer>>(config.tlsCert.c_str(),
                                                                        config.tlsKey.c_str());
  if (!server->is_valid())
    throw std::runtime_error("cannot load the TLS pair " + config.tlsCert.string() + " / " +
                             config.tlsKey.string());
  return server;
}

bool answersInJson(const std::string& path) {
  return path.starts_with("/service/api/") || path.starts_with("/site/api/") ||
         path.starts_with("/legacy/");
}

std::string statusText(const ServiceConfig& config, int status) {
  switch (status) {
    case 404:
      return "not found";
    case 413:
      return "upload too large: the limit is " + megabytes(config.uploadLimit);
    case 400:
      return "bad request";
    default:
      return "request failed (HTTP " + std::to_string(status) + ")";
  }
}

// Request threads log at the same time; each line goes out whole.
void stderrLog(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::clog << line << std::endl;
}

}  // namespace

Service::Service(ServiceConfig config) {
  if (!config.log) config.log = stderrLog;
  ctx_ = std::make_unique<ServiceContext>(std::move(config));
  server_ = makeServer(ctx_->config);
  configure();
}

Service::~Service() { stop(); }

void Service::configure() {
  installHandlers(*server_, *ctx_);
  if (auto* plain = dynamic_cast<PlainServer*>(server_.get())) plain->useWaitingRoom();
}

void installHandlers(httplib::Server& server, ServiceContext& ctx) {
  const auto& config = ctx.config;
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // The library's default also sets SO_REUSEPORT, which lets a second instance bind the same
  // port and take half the requests; a port in use must be an error instead.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_payload_max_length(config.uploadLimit + kFormOverhead);
  // A client that stops reading or writing in the middle of a request gives its worker back
  // after this long.
  server.set_read_timeout(std::chrono::seconds(5));
  server.set_write_timeout(std::chrono::seconds(5));
  // A slowed reply waits on its own worker, so the other requests keep their pace; the request
  // log's duration includes the wait.
  server.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response&) {
    startRequestClock();
    if (double seconds = replyDelayFor(ctx.config.replyDelays, req.path); seconds > 0) {
      // A fault test waits for this line: the request has arrived and is held.
      if (ctx.config.log) ctx.config.log("delaying " + req.method + " " + printable(req.path));
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // A reply lost after the work was done: the request has had its effect (an upload is
  // stored) and its answer waits, for a fault test to cut the client off meanwhile.
  server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    if (double seconds = replyDelayFor(ctx.config.replyHolds, req.path); seconds > 0) {
      if (ctx.config.log)
        ctx.config.log("holding the reply " + std::to_string(res.status) + " to " + req.method +
                       " " + printable(req.path));
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    logRequest(ctx.config.log, req, res);
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [&ctx](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message = statusText(ctx.config, res.status);
        if (answersInJson(req.path)) {
          int status = res.status;
          replyStatus(res, status, message);
        } else {
          res.set_content(message + "\n", "text/plain; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler(
      [&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
          if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        ctx.config.log("error in " + printable(req.path) + ": " + printable(what));
        replyStatus(res, 500, "internal error");
      });
  addAccountApi(server, ctx);
  addRecordingApi(server, ctx);
  addPracticeApi(server, ctx);
  addDocumentRoutes(server, ctx);
  addAccountPages(server, ctx);
  addUserPages(server, ctx);
  addCoursePages(server, ctx);
  addPracticePages(server, ctx);
  addLegacyRoutes(server, ctx);
  addMediaRoutes(server, ctx);
  addPageStyle(server, ctx);
}

int Service::start() {
  const auto& config = ctx_->config;
  int port = config.port == 0
                 ? server_->bind_to_any_port(config.host)
                 : (server_->bind_to_port(config.host, config.port) ? config.port : -1);
  if (port <= 0)
    throw std::runtime_error("cannot listen on " + config.host + ":" + std::to_string(config.port));
  if (auto* backlog = dynamic_cast<Backlog*>(server_.get())) backlog->widen();
  ctx_->port = port;
  listenEnded_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenEnded_ = true;
  });
  return port;
}

void Service::stop() {
  if (!thread_.joinable()) return;
  // The library's stop() does nothing until its loop has begun, and the loop then never ends:
  // a stop that comes right after start() waits for the loop (or its failure) first.
  while (!server_->is_running() && !listenEnded_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  thread_.join();
}

}  // namespace rehearse::service
