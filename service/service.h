#pragma once

#include "service/service_config.h"

#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace rehearse::service {

struct ServiceContext;

// The development service: one HTTP(S) server for the service, site, legacy and media
// addresses, backed by SQLite in the data folder.
// Every route of the service with its error and exception replies and its request log, on a
// server of the caller's: the service's own, or one that is handed requests from memory.
void installHandlers(httplib::Server& server, ServiceContext& ctx);

class Service {
 public:
  explicit Service(ServiceConfig config);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds and starts serving on a thread of its own; returns the bound port. Throws with
  // a message when the address cannot be bound or the TLS pair cannot be loaded.
  int start();
  // Ends the service whenever it is called, also before the server thread has begun listening.
  void stop();
  ServiceContext& context() { return *ctx_; }

 private:
  void configure();

  std::unique_ptr<ServiceContext> ctx_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenEnded_ = false;
};

}  // namespace rehearse::service
