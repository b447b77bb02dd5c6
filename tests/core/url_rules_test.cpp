/*
 * Checks how page and media addresses are built and when the user's identity is added to them.
 * withIdentity appends language, device id, token and user id to a URL, and pageUrl joins a base
 * and a path before doing the same. mediaUrl joins without an identity. Expected URLs are spelled
 * out in full in most places, so parameter order and encoding count as well as content.
 */
#include "core/url_rules.h"

#include <gtest/gtest.h>

#include "core/prefs_keys.h"
#include "core/prefs_store.h"
#include "test_support.h"

namespace rehearse {
namespace {

// The values appear in URLs as lang, deviceid, token and userid, in that order.
const Identity plain{"EN", "device-1", "tok123", "42"};

struct SuffixCase {
  const char* name;
  const char* url;
  const char* expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SuffixCase& c, std::ostream* out) { *out << c.name; }

class IdentitySuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(IdentitySuffix, JoinsWithQuestionMarkOrAmpersand) {
  EXPECT_EQ(withIdentity(GetParam().url, plain), GetParam().expected);
}

// A bare trailing question mark already counts as a query, so EmptyQuery yields "?&lang=". The
// fragment is set aside before the search for a question mark: "#why?" has one, yet the identity
// still starts with "?" and goes in front of the "#". The case names become test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentitySuffix,
    testing::Values(
        SuffixCase{"NoQuery", "https://s/menu.php",
                   "https://s/menu.php?lang=EN&deviceid=device-1&token=tok123&userid=42"},
        SuffixCase{"OwnQuery", "https://s/interpreting/forum.php?module=3",
                   "https://s/interpreting/forum.php?module=3&lang=EN&deviceid=device-1&token=tok123&userid=42"},
        SuffixCase{"EmptyQuery", "https://s/page.php?",
                   "https://s/page.php?&lang=EN&deviceid=device-1&token=tok123&userid=42"},
        SuffixCase{"FragmentStaysLast", "https://s/page.php?a=1#part2",
                   "https://s/page.php?a=1&lang=EN&deviceid=device-1&token=tok123&userid=42#part2"},
        SuffixCase{"QuestionMarkOnlyInFragment", "https://s/page.php#why?",
                   "https://s/page.php?lang=EN&deviceid=device-1&token=tok123&userid=42#why?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IdentitySuffix, ValuesArePercentEncodedSoTheyCannotChangeTheQuery) {
  Identity awkward{"TC", "dev id/1", "a&b=c d#e+f", "7 & 8"};
  EXPECT_EQ(withIdentity("https://s/news.php", awkward),
            "https://s/news.php?lang=TC&deviceid=dev%20id%2F1&token=a%26b%3Dc%20d%23e%2Bf&userid=7%20%26%208");
  // Unreserved characters, typical of tokens and ids, pass unchanged; UTF-8 goes byte by byte.
  EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
  // The percent sign is encoded too, so encoding a value twice would turn %20 into %2520.
  EXPECT_EQ(percentEncode("\xC3\xA4%"), "%C3%A4%25");
}

// Token and user id are read from the store; language and device id are passed in by the caller.
TEST(IdentitySuffix, IdentityComesFromTheStore) {
  test::TempFolder folder;
  PrefsStore prefs(folder.path());
  prefs.setString(prefs::token, "tok");
  prefs.setString(prefs::userid, "9");
  Identity identity = Identity::of("SC", "dev", prefs);
  EXPECT_EQ(withIdentity("https://u/", identity), "https://u/?lang=SC&deviceid=dev&token=tok&userid=9");
}

// A catalogue or a link table may name any address; the identity goes only where nobody on the
// way can read it, though an institution's pages on another https host keep it.
TEST(IdentitySuffix, OnlyHttpsAndThisDeviceCarryIt) {
  struct Case {
    const char* url;
    bool carries;
  } cases[] = {
      {"https://pages.other-institution.example/unit1.php", true},
      {"http://127.0.0.1:8787/site/news.php", true},
      {"HTTP://[::1]:8787/site/news.php", true},
      {"http://pages.example/unit1.php", false},
      {"http://127.1/unit1.php", false},
      {"ftp://pages.example/unit1.php", false},
      {"unit1.php", false},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps an earlier case's message from satisfying the check.
    test::LogCapture log;
    std::string url = withIdentity(c.url, plain);
    EXPECT_EQ(url.find("tok123") != std::string::npos, c.carries) << url;
    // A URL that may not carry the identity is returned unchanged and still opened, with a log
    // line to explain why the page does not know the user.
    if (!c.carries) {
      EXPECT_EQ(url, c.url);
      EXPECT_NE(log.all().find(std::string("Opening ") + c.url + " without the identity"), std::string::npos) << log.all();
    }
  }
}

TEST(PageUrl, CataloguePathGetsBaseAndIdentity) {
  EXPECT_EQ(pageUrl("https://s/c/", "learning.php?m=1", PageKind::content, plain),
            "https://s/c/learning.php?m=1&lang=EN&deviceid=device-1&token=tok123&userid=42");
}

TEST(PageUrl, EmptyPathOpensTheNoContentPageOfItsKind) {
  Identity tc = plain;
  tc.lang = "TC";
  // "lang" appears twice: once for the no-content page, once in the identity.
  EXPECT_EQ(pageUrl("https://s/c/", "", PageKind::content, tc),
            "https://s/c/nocontent.php?lang=TC&page=content&lang=TC&deviceid=device-1&token=tok123&userid=42");
  // The cut falls right after the second "lang=", where the identity begins: 50 characters for
  // example, 49 for answer and 51 for glossary. The identity itself is already covered above.
  EXPECT_EQ(pageUrl("https://b/", "", PageKind::example, plain).substr(0, 50), "https://b/nocontent.php?lang=EN&page=example&lang=");
  EXPECT_EQ(pageUrl("https://b/", "", PageKind::answer, plain).substr(0, 49), "https://b/nocontent.php?lang=EN&page=answer&lang=");
  EXPECT_EQ(pageUrl("https://b/", "", PageKind::glossary, plain).substr(0, 51), "https://b/nocontent.php?lang=EN&page=glossary&lang=");
}

// Media addresses carry no token, and an empty path gives the bare base without an error.
TEST(MediaUrl, IsBasePlusPathAndNothingElse) {
  EXPECT_EQ(mediaUrl("https://m/media/", "m1/lecture.mp4"), "https://m/media/m1/lecture.mp4");
  EXPECT_EQ(mediaUrl("https://m/media/", ""), "https://m/media/");
}

}  // namespace
}  // namespace rehearse
