/*
 * Feeds sample texts through redactCredentials and compares the whole result, so that both the
 * blanked values and the untouched remainder are checked. The samples mix JSON members, URL
 * parameters and form bodies, because the function gets plain text and is not told its format.
 */
#include "core/redaction.h"

#include <gtest/gtest.h>

namespace rehearse {
namespace {

struct RedactionCase {
  const char* name;
  const char* text;
  const char* expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RedactionCase& c, std::ostream* out) { *out << c.name; }

class Redaction : public testing::TestWithParam<RedactionCase> {};

TEST_P(Redaction, BlanksCredentialsAndKeepsTheRest) {
  EXPECT_EQ(redactCredentials(GetParam().text), GetParam().expected);
}

// A blanked JSON value becomes an empty string even if it was a number, so 123456 turns into "".
// In SpacingKept the escaped quote does not end the value, and in UrlInErrorText abc%26d goes as a
// whole because only a literal & ends a parameter. Names must match in full, so tokens and mytoken
// stay. UnterminatedValue loses everything after the opening quote, so a reply cut short does not
// leak part of a token.
INSTANTIATE_TEST_SUITE_P(
    Cases, Redaction,
    testing::Values(
        RedactionCase{"SignInReply",
                      R"({"status_message":"ok","token":"s3cr3t-T0k","userid":"42"})",
                      R"({"status_message":"ok","token":"","userid":"42"})"},
        RedactionCase{"SpacingKept", "{ \"token\" :\n  \"abc\\\"def\" , \"a\": 1 }",
                      "{ \"token\" :\n  \"\" , \"a\": 1 }"},
        RedactionCase{"NumberValue", R"({"token": 123456, "x": 1})", R"({"token": "", "x": 1})"},
        RedactionCase{"EveryOccurrence", R"([{"token":"a"},{"inner":{"token":"b"}}])",
                      R"([{"token":""},{"inner":{"token":""}}])"},
        RedactionCase{"PasswordMember", R"({"pw":"hunter2","password":"x"})", R"({"pw":"","password":""})"},
        RedactionCase{"TokenAsAValueOnly", R"({"kind":"token","tokens":"2"})", R"({"kind":"token","tokens":"2"})"},
        RedactionCase{"UrlInErrorText",
                      "Error transferring https://s/api/get.php?recordid=3&lang=EN&token=abc%26d&userid=9 - server replied: Not Found",
                      "Error transferring https://s/api/get.php?recordid=3&lang=EN&token=&userid=9 - server replied: Not Found"},
        RedactionCase{"FormBody", "email=a%40b&pw=p%26ss&deviceid=d", "email=a%40b&pw=&deviceid=d"},
        RedactionCase{"UrlInsideJsonString", R"({"profilepic":"https://s/p.php?token=abc&u=1"})",
                      R"({"profilepic":"https://s/p.php?token=&u=1"})"},
        RedactionCase{"LookAlikeParameter", "https://s/p.php?mytoken=abc&xpw=1", "https://s/p.php?mytoken=abc&xpw=1"},
        RedactionCase{"NotJsonKeptAsIs", "<html>502 Bad Gateway</html>", "<html>502 Bad Gateway</html>"},
        RedactionCase{"UnterminatedValue", R"({"token":"abc)", R"({"token":"")"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rehearse
