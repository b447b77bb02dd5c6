// The app's own flags on a command line it shares with the service settings and Qt.
#include <gtest/gtest.h>

#include "apps/rehearse/app_options.h"

namespace rehearse {
namespace {

TEST(AppOptions, ReadsItsFlagsInBothFormsAndLeavesTheRest) {
  // The service, Qt and certificate arguments belong to other readers. They and their values must
  // pass without an error, while the app's own flags between them are still picked up, with the
  // value after "=" or in the next argument.
  AppOptions o = parseAppOptions({"--service-base-url=http://h/service/", "--data", "/tmp/d", "-platform", "offscreen",
                                  "--script=run.txt", "--screenshot", "out.png", "--after", "2.5", "--scene",
                                  "HomeScene", "--extra-ca-file", "ca.pem"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.dataFolder, "/tmp/d");
  EXPECT_EQ(o.script, "run.txt");
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_DOUBLE_EQ(o.screenshotAfter, 2.5);
  EXPECT_EQ(o.scene, "HomeScene");
  EXPECT_FALSE(o.help);
}

TEST(AppOptions, DefaultsAndMistakes) {
  AppOptions plain = parseAppOptions({});
  EXPECT_EQ(plain.scene, "SplashScene");
  // An absent --data leaves the folder unset, so "not given" can be told from a path.
  EXPECT_FALSE(plain.dataFolder);
  EXPECT_DOUBLE_EQ(plain.screenshotAfter, 3);
  // A rejected value is quoted in the message. A negative delay is refused in the same words as
  // one that is no number.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--data"}, "--data needs a value"},
      {{"--after", "soon"}, "--after needs a number of seconds, not soon"},
      {{"--after=-1"}, "--after needs a number of seconds, not -1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseAppOptions(c.args).error, c.error);
  EXPECT_TRUE(parseAppOptions({"--help"}).help);
}

}  // namespace
}  // namespace rehearse
