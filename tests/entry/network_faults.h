#pragma once
// The bad answers every flow of the network fault matrices meets: no connection, an HTTP 500,
// an empty body, half a body, or the right body half a minute late; and how long a loading
// panel stands while they come in.
#include <cctype>
#include <string>

#include "runtime/sim/harness.h"

namespace rehearse::test {

struct Fault {
  const char* name;
  SimReply (*reply)(const std::string& goodBody);
};

inline const Fault faults[] = {
    {"connection failure",
     [](const std::string&) { return SimReply::connectionFailure("Connection refused"); }},
    {"HTTP 500",
     [](const std::string&) {
       return SimReply::withStatus(500, "<html>Internal Server Error</html>");
     }},
    {"empty body", [](const std::string&) { return SimReply::ok(""); }},
    {"truncated body",
     [](const std::string& good) { return SimReply::ok(good.substr(0, good.size() / 2)); }},
    {"30 s delay", [](const std::string& good) { return SimReply::ok(good, 30.0); }},
};

inline const Fault goodAnswer{"good", [](const std::string& body) { return SimReply::ok(body); }};

inline bool isLate(const Fault& fault) { return fault.reply("x").delay > 0; }

// Frames at 10 per second for `seconds`; the time `loadingPanel` was last seen up, or -1.
inline double lastOpenWithin(SimHarness& h, const std::string& loadingPanel, double seconds) {
  double start = h.runtime().time(), last = -1;
  while (h.runtime().time() < start + seconds) {
    h.frame(0.1);
    if (h.isOpen(loadingPanel)) last = h.runtime().time() - start;
  }
  return last;
}

// A test case's name from the flow's and the fault's.
inline std::string caseNameOf(const std::string& flow, const Fault& fault) {
  std::string name = flow + "_" + fault.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace rehearse::test
