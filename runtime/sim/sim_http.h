#pragma once
// Scripted HTTP: replies per URL (status and body, or a connection failure with the client's
// error text), each after a delay of virtual time, and a record of every request sent.
#include <deque>
#include <fstream>
#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace rehearse {

struct SimReply {
  bool replied = true;
  int status = 200;
  Bytes body;
  std::string errorText;
  double delay = 0;
  // A redirect's absolute target: the request is sent on there, as a real client does, and
  // its reply is the one the caller gets.
  std::string location;

  static SimReply redirect(int status, std::string location);
  static SimReply ok(std::string_view body, double delay = 0);
  static SimReply withStatus(int status, std::string_view body, double delay = 0);
  static SimReply bytes(Bytes body, double delay = 0);
  static SimReply connectionFailure(std::string errorText, double delay = 0);
};

struct SentRequest {
  HttpRequest request;
  double time = 0;
  std::string field(const std::string& name) const;  // first field of that name, or empty
  std::vector<std::string> fieldNames() const;
};

class SimHttp : public Http {
 public:
  explicit SimHttp(const double* clock) : clock_(clock) {}

  // The reply for every request to exactly this URL from now on.
  void reply(const std::string& url, SimReply reply);
  // The reply for the next request to this URL only; queued before the standing one.
  void replyOnce(const std::string& url, SimReply reply);
  // The reply for any URL that starts with the prefix and has no reply of its own.
  void replyPrefix(const std::string& prefix, SimReply reply);
  // Requests without a scripted reply fail as a refused connection; redirects are followed
  // (a few hops at most) as far as the request's redirectCheck lets them; a body longer than the
  // request's maxReplyBytes arrives as tooLarge, without its bytes. A request's bodyFile is
  // opened, emptied, when it is sent and written when its reply is delivered.

  const std::vector<SentRequest>& requests() const { return sent_; }
  std::vector<SentRequest> requestsTo(const std::string& url) const;
  std::size_t pending() const { return inFlight_.size(); }
  void clearRequests() { sent_.clear(); }

  void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
  // Delivers the replies that are due; the harness calls it at the start of every frame.
  void deliver();

 private:
  SimReply replyFor(const std::string& url);
  struct InFlight {
    double due;
    std::filesystem::path bodyFile;
    std::unique_ptr<std::ofstream> body;  // open from the request on, as a real transfer's
    int openError = 0;                    // errno of a body file that would not open
    HttpResponse response;
    std::function<void(HttpResponse)> done;
  };
  const double* clock_;
  std::map<std::string, SimReply> standing_;
  std::map<std::string, std::deque<SimReply>> once_;
  std::vector<std::pair<std::string, SimReply>> prefixes_;
  std::vector<SentRequest> sent_;
  std::vector<InFlight> inFlight_;
};

}  // namespace rehearse
