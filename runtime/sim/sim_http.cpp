#include "runtime/sim/sim_http.h"

#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace rehearse {

SimReply SimReply::ok(std::string_view body, double delay) { return withStatus(200, body, delay); }

SimReply SimReply::withStatus(int code, std::string_view body, double delay) {
  SimReply r;
  r.status = code;
  r.body.assign(body.begin(), body.end());
  r.delay = delay;
  if (code >= 400) r.errorText = "HTTP/1.1 " + std::to_string(code);
  return r;
}

SimReply SimReply::redirect(int status, std::string location) {
  SimReply r;
  r.status = status;
  r.location = std::move(location);
  return r;
}

SimReply SimReply::bytes(Bytes body, double delay) {
  SimReply r;
  r.body = std::move(body);
  r.delay = delay;
  return r;
}

SimReply SimReply::connectionFailure(std::string errorText, double delay) {
  SimReply r;
  r.replied = false;
  r.status = 0;
  r.errorText = std::move(errorText);
  r.delay = delay;
  return r;
}

std::string SentRequest::field(const std::string& name) const {
  for (auto& f : request.fields)
    if (f.name == name) return f.value;
  return {};
}

std::vector<std::string> SentRequest::fieldNames() const {
  std::vector<std::string> names;
  for (auto& f : request.fields) names.push_back(f.name);
  return names;
}

void SimHttp::reply(const std::string& url, SimReply r) { standing_[url] = std::move(r); }

void SimHttp::replyOnce(const std::string& url, SimReply r) { once_[url].push_back(std::move(r)); }

void SimHttp::replyPrefix(const std::string& prefix, SimReply r) { prefixes_.emplace_back(prefix, std::move(r)); }

std::vector<SentRequest> SimHttp::requestsTo(const std::string& url) const {
  std::vector<SentRequest> out;
  for (auto& s : sent_)
    if (s.request.url == url) out.push_back(s);
  return out;
}

SimReply SimHttp::replyFor(const std::string& url) {
  if (auto it = once_.find(url); it != once_.end() && !it->second.empty()) {
    SimReply r = std::move(it->second.front());
    it->second.pop_front();
    return r;
  }
  if (auto it = standing_.find(url); it != standing_.end()) return it->second;
  // The longest matching prefix wins, so a test can script a folder and one file in it.
  const SimReply* best = nullptr;
  std::size_t bestLength = 0;
  for (auto& [prefix, r] : prefixes_)
    if (url.rfind(prefix, 0) == 0 && prefix.size() >= bestLength) {
      best = &r;
      bestLength = prefix.size();
    }
  if (best) return *best;
  return SimReply::connectionFailure("Connection refused: no scripted reply for " + url);
}

void SimHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
  const std::string asked = request.url;
  SimReply r = replyFor(request.url);
  // Kept as it was handed over, not copied: an upload's body and file are as large as an hour's
  // recording, and the phone's client does not copy them either.
  sent_.push_back({std::move(request), *clock_});
  for (int hops = 0; !r.location.empty(); ++hops) {
    const HttpRequest& last = sent_.back().request;
    if (hops == 10) {
      r = SimReply::connectionFailure("Too many redirects from " + asked);
    } else if (std::string refused = last.redirectCheck ? last.redirectCheck(r.location) : ""; !refused.empty()) {
      log::info(refused);
      r = SimReply::connectionFailure(refused);
    } else {
      HttpRequest next = last;
      next.url = r.location;
      r = replyFor(next.url);
      sent_.push_back({std::move(next), *clock_});
    }
  }
  const HttpRequest& answered = sent_.back().request;
  HttpResponse response{r.replied, r.status, {}, r.errorText};
  // As a real transfer is stopped once it passes the limit, nothing of the body is kept.
  if (r.body.size() > answered.maxReplyBytes) response.tooLarge = true;
  else response.body = std::move(r.body);
  InFlight flight{*clock_ + r.delay, answered.bodyFile, nullptr, 0, std::move(response), std::move(done)};
  // As a phone's client does, the body file is opened (and emptied) when the request leaves
  // and written as the body arrives, so two transfers into one file write over each other.
  if (!flight.bodyFile.empty()) {
    flight.body = std::make_unique<std::ofstream>(flight.bodyFile, std::ios::binary | std::ios::trunc);
    if (!*flight.body) flight.openError = errno;
  }
  inFlight_.push_back(std::move(flight));
}

namespace {
void cannotWrite(const std::filesystem::path& file, int reason, HttpResponse& response) {
  response.body.clear();
  response.replied = false;
  response.errorText = "Cannot write " + file.string() + ": " + std::strerror(reason);
}

void writeBodyFile(const std::filesystem::path& file, std::ofstream& out, HttpResponse& response) {
  out.write(reinterpret_cast<const char*>(response.body.data()), std::streamsize(response.body.size()));
  out.close();
  const int reason = errno;  // of the failed write: the body is written out at the close
  response.body.clear();
  if (!out) cannotWrite(file, reason, response);
}
}  // namespace

void SimHttp::deliver() {
  // Replies are delivered in the order they fall due; one sent while delivering waits for
  // the next frame.
  std::vector<InFlight> due;
  std::vector<InFlight> later;
  for (auto& f : inFlight_) (f.due <= *clock_ + 1e-9 ? due : later).push_back(std::move(f));
  inFlight_ = std::move(later);
  std::stable_sort(due.begin(), due.end(), [](const InFlight& a, const InFlight& b) { return a.due < b.due; });
  for (auto& f : due) {
    if (f.openError)
      cannotWrite(f.bodyFile, f.openError, f.response);
    else if (f.body && f.response.replied && !f.response.tooLarge)
      writeBodyFile(f.bodyFile, *f.body, f.response);
    f.done(std::move(f.response));
  }
}

}  // namespace rehearse
