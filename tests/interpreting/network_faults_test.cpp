// Every request of every flow of the main scene answered badly: no connection, an HTTP 500, an
// empty body, half a body, or the right body half a minute late. Whatever comes, the loading
// panel goes once the answer is in, and the user is left on a panel they can act on. Each case
// prints how long the loading panel stood; the late answers show that a request has no time
// limit of its own, so the panel stands for as long as the answer takes.
#include <iostream>
#include <optional>

#include "interpreting_fixture.h"

namespace rehearse::test {
namespace {

struct Fault {
  const char* name;
  SimReply (*reply)(const std::string& goodBody);
};

const Fault faults[] = {
    {"connection failure", [](const std::string&) { return SimReply::connectionFailure("Connection refused"); }},
    {"HTTP 500", [](const std::string&) { return SimReply::withStatus(500, "<html>Internal Server Error</html>"); }},
    {"empty body", [](const std::string&) { return SimReply::ok(""); }},
    {"truncated body", [](const std::string& good) { return SimReply::ok(good.substr(0, good.size() / 2)); }},
    {"30 s delay", [](const std::string& good) { return SimReply::ok(good, 30.0); }},
};

class NetworkFaults;

struct Flow {
  const char* name;
  // Scripts the flow's requests with the fault, then plays the user's part that sends them.
  void (*run)(NetworkFaults& test, SimHarness& h, const Fault& fault);
  // What the user must be left on.
  std::vector<std::string> usable;
};

void documentsAnswering(SimHarness& h, const Fault& fault) {
  h.http().reply(catalogueUrl, fault.reply(sampleCatalogue()));
  h.http().reply(questionnaireUrl, fault.reply(R"({"q1":"pops://forms.test/q1"})"));
  h.http().reply(surveyUrl, fault.reply(R"({"s1":"pops://forms.test/s1"})"));
}

const Fault good{"good", [](const std::string& body) { return SimReply::ok(body); }};

class NetworkFaults : public InterpretingTest,
                      public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
 public:
  void SetUp() override {}  // each flow starts from its own state
  // A stored session, a good profile and the module's documents answered by `documents`: the
  // main scene opens on the landing panel.
  void startSignedIn(const Fault& documents, std::optional<SimReply> profile = std::nullopt) {
    InterpretingTest::SetUp();
    if (profile) h.http().reply(profileUrl, *profile);
    documentsAnswering(h, documents);
    EXPECT_EQ(h.load("HomeScene"), "");
    h.advance(0.5);
  }
  // Frames at 10 per second for `seconds`; the time the loading panel was last seen up.
  double lastLoadingWithin(double seconds) {
    double start = h.runtime().time(), last = -1;
    while (h.runtime().time() < start + seconds) {
      h.frame(0.1);
      if (h.isOpen(at::loading)) last = h.runtime().time() - start;
    }
    return last;
  }
};

const Flow flows[] = {
    {"sign-in",
     [](NetworkFaults&, SimHarness& h, const Fault& fault) {
       documentsAnswering(h, good);
       h.http().reply(signInUrl, fault.reply(R"({"status_message":"ok","token":"tok-1234","userid":"u9"})"));
       h.http().reply(profileUrl, SimReply::ok(profileReply("ok")));
       EXPECT_EQ(h.load("HomeScene"), "");
       h.advance(0.5);
       h.type(at::email, "a@b.c");
       h.tap(at::signInButton);
     },
     {at::signInPanel, at::landing}},
    {"profile",
     [](NetworkFaults& t, SimHarness&, const Fault& fault) {
       t.startSignedIn(good, fault.reply(profileReply("ok")));
     },
     {at::landing, at::signInPanel}},
    {"profile pictures",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       h.http().replyPrefix("https://cdn.test/", fault.reply("\x89PNG\r\n\x1a\n"));
       t.startSignedIn(good);
     },
     {at::landing}},
    {"interpreting documents",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.startSignedIn(fault);
       h.tap(at::interpretingTile);
     },
     {at::interpreting, at::landing}},
    {"download command",
     [](NetworkFaults& t, SimHarness& h, const Fault& fault) {
       t.startSignedIn(good);
       h.webView("webview").setCurrentUrl(serviceUrl("menu.php?lang=EN"));
       h.http().reply("https://files.test/guide.pdf", fault.reply("%PDF-1.4 the guide"));
       EXPECT_TRUE(h.webView("webview").sendCommand("downloads://files.test/guide.pdf"));
     },
     {at::landing}},
};

TEST_P(NetworkFaults, NoFlowLeavesItsLoadingPanelUpOnceTheAnswerIsIn) {
  const Flow& flow = flows[std::get<0>(GetParam())];
  const Fault& fault = faults[std::get<1>(GetParam())];
  flow.run(*this, h, fault);
  // Past the late answer and the three seconds a refused session waits before it signs out.
  const double loadingUntil = lastLoadingWithin(35);
  EXPECT_FALSE(h.isOpen(at::loading)) << flow.name << ", " << fault.name;
  bool usable = false;
  for (auto& panel : flow.usable) usable |= h.isOpen(panel);
  EXPECT_TRUE(usable) << flow.name << ", " << fault.name << ": not left on a panel the user can act on";
  std::cout << flow.name << ", " << fault.name << ": loading panel up for "
            << (loadingUntil < 0 ? 0.0 : loadingUntil) << " s\n";
}

std::string caseName(const ::testing::TestParamInfo<NetworkFaults::ParamType>& info) {
  std::string name = std::string(flows[std::get<0>(info.param)].name) + "_" + faults[std::get<1>(info.param)].name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFlowEveryFault, NetworkFaults,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(flows)),
                                            ::testing::Range<std::size_t>(0, std::size(faults))),
                         caseName);

}  // namespace
}  // namespace rehearse::test
