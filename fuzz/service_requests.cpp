// Raw HTTP requests to the development service, through cpp-httplib's own request parsing into
// the service's real handlers (forms, multipart uploads, paths under every prefix), as one
// connection would bring them. The demo account is signed in once per service, so that the
// input's "@DEVICE@", "@TOKEN@" and "@USERID@" stand for a valid identity and the handlers
// behind the credential check are reached too.
//
// The service keeps what requests store (accounts, uploads, records); it is made afresh every
// few thousand inputs so that its data folder stays small.
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "service/demo_seed.h"
#include "service/service.h"
#include "service/service_context.h"

namespace {

namespace fs = std::filesystem;
using namespace rehearse::service;

// One connection's bytes: the request as read, the reply thrown away.
class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(std::string_view request) : request_(request) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    size = std::min(size, request_.size());
    std::copy_n(request_.data(), size, ptr);
    request_.remove_prefix(size);
    return ssize_t(size);
  }
  ssize_t write(const char*, size_t size) override { return ssize_t(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8787;
  }
  socket_t socket() const override { return 0; }

 private:
  std::string_view request_;
};

class MemoryServer : public httplib::Server {
 public:
  void serve(std::string_view request) {
    MemoryStream stream(request);
    bool closed = false;
    // As the library does per connection: requests one after another until the bytes end.
    for (int i = 0; i < 4 && !closed; ++i) process_request(stream, i == 3, closed, nullptr);
  }
};

fs::path contentFolder() {
  fs::path generated = fs::path(REHEARSE_SOURCE_DIR) / "build" / "sample";
  return fs::exists(generated / "pages.json") ? generated : fs::path(REHEARSE_SOURCE_DIR) / "tools" / "sample-content";
}

struct RunningService {
  RunningService() : data(fs::temp_directory_path() / ("rehearse-fuzz-service-" + std::to_string(std::random_device{}()))) {
    ServiceConfig config;
    config.dataDir = data;
    config.contentDir = contentFolder();
    config.port = 8787;
    config.uploadLimit = 64 * 1024;
    config.passwordIterations = 1;
    config.log = [](const std::string&) {};
    context = std::make_unique<ServiceContext>(config);
    context->port = 8787;
    DemoAccount demo;
    seedDemo(*context, demo);
    auto session = context->accounts.signIn(demo.email, demo.password, "fuzz-device");
    if (session) {
      token = session->token;
      userid = session->userid;
    }
    installHandlers(server, *context);
  }
  ~RunningService() {
    context.reset();
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }

  fs::path data;
  std::unique_ptr<ServiceContext> context;
  MemoryServer server;
  std::string token, userid;
};

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<RunningService> service;
  static int served = 0;
  if (!service || ++served % 4000 == 0) {
    service.reset();
    service = std::make_unique<RunningService>();
  }
  std::string request(reinterpret_cast<const char*>(data), size);
  replaceAll(request, "@DEVICE@", "fuzz-device");
  replaceAll(request, "@TOKEN@", service->token);
  replaceAll(request, "@USERID@", service->userid);
  service->server.serve(request);
  return 0;
}
