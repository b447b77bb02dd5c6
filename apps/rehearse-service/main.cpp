// rehearse-service: the development web service the app talks to (see --help).
#include "command_line.h"

#include "service/service.h"
#include "service/service_context.h"

#include <csignal>
#include <iostream>

using namespace rehearse::service;

int main(int argc, char** argv) {
  // argv[0] goes in separately, since the search for the default content folder starts from it.
  auto parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    bool help = message->starts_with("usage:");
    (help ? std::cout : std::cerr) << *message;
    // Help is a success; a command line that cannot be used exits with 2, apart from the 1 for
    // exceptions below.
    return help ? 0 : 2;
  }
  auto& cl = std::get<CommandLine>(parsed);

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    Service service(cl.config);
    // Seeding comes before start(), so the demo account is in place before requests are served.
    if (cl.seedDemo) std::clog << seedDemo(service.context(), cl.demo) << std::endl;
    // The printed origin uses this returned port, since the configured one may be 0.
    int port = service.start();
    std::string origin = std::string(cl.config.tls() ? "https" : "http") + "://" + cl.config.host +
                         ":" + std::to_string(port);
    std::cout << "rehearse-service: serving " << origin << "/service/ " << origin << "/site/ "
              << origin << "/legacy/ with content from " << cl.config.contentDir.string()
              << std::endl;
    int signal = 0;
    // Holds the main thread until SIGINT or SIGTERM; service is then destroyed on leaving the try
    // block.
    sigwait(&stopSignals, &signal);
    std::clog << "rehearse-service: stopping" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "rehearse-service: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
