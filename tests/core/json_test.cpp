/*
 * Feeds one sample service reply and a set of hostile texts to Json::parse and checks what the
 * accessors give back. The rule tested throughout is that a lookup or conversion that fails yields
 * an empty value instead of an error, so a flow can chain keys and indexes without checking each
 * step. Parsing is all or nothing: malformed text or nesting past limits::jsonDepth gives a tree
 * that does not exist. The remaining tests cover writing a tree back as text and keeping a child
 * after its document is gone.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include "platform/limits.h"

namespace rehearse {
namespace {

// The values sit on the edges the tests need: 4294967296 is 2^32, too wide for a 32-bit integer,
// "42" is a number inside quotes, and the second module has an empty "video", which must not be
// confused with a missing one.
const char* reply = R"({
  "status_message": "ok",
  "username": "Mei",
  "count": 3,
  "ratio": 2.75,
  "negative": -7.9,
  "huge": 4294967296,
  "flag": true,
  "nothing": null,
  "id_as_text": "42",
  "modules": [{"video": "m1.mp4", "ex1": ["4", "voice.mp3"]}, {"video": ""}]
})";

TEST(Json, ReadsFieldsElementsAndCounts) {
  Json tree = Json::parse(reply);
  EXPECT_EQ(tree["status_message"].string(), "ok");
  EXPECT_EQ(tree["count"].integer(), 3);
  EXPECT_DOUBLE_EQ(tree["ratio"].number(), 2.75);
  EXPECT_TRUE(tree["ratio"].isNumber());
  EXPECT_TRUE(tree["count"].isNumber());
  EXPECT_EQ(tree["modules"].count(), 2u);
  EXPECT_EQ(tree["modules"][0]["video"].string(), "m1.mp4");
  EXPECT_EQ(tree["modules"][0]["ex1"][1].string(), "voice.mp3");
  EXPECT_EQ(tree["modules"][1]["video"].string(), "");
  // string() gives "" for an empty text and for a missing key alike, so exists() is what tells the
  // two apart.
  EXPECT_TRUE(tree["modules"][1]["video"].exists());
}

// pick is a plain function pointer, so the lambdas in the case list must capture nothing.
struct NothingCase {
  const char* name;
  Json (*pick)(const Json&);
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.name; }

class JsonNothing : public testing::TestWithParam<NothingCase> {};

// Every way a flow can miss reads as empty text, 0 and no elements, and never throws.
TEST_P(JsonNothing, ReadsAsEmptyAndZero) {
  // The parsed tree is a temporary that ends with this statement, so the checks below run on a
  // value whose document is already gone.
  Json value = GetParam().pick(Json::parse(reply));
  EXPECT_EQ(value.string(), "");
  EXPECT_EQ(value.integer(), 0);
  EXPECT_EQ(value.number(), 0.0);
  EXPECT_FALSE(value.isNumber());
  EXPECT_EQ(value.count(), 0u);
  // A miss can itself be indexed by key or position, which is what lets a long chain fail at its
  // first step and still be read at its end.
  EXPECT_EQ(value["any"].string(), "");
  EXPECT_EQ(value[0].string(), "");
}

// "modules" holds two elements, so index 2 is the first one past the end. The last case ignores
// the shared tree and parses an error page instead, to show that the root of a failed parse
// behaves like any other miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonNothing,
    testing::Values(
        NothingCase{"MissingKey", [](const Json& t) { return t["token"]; }},
        NothingCase{"KeyIsCaseSensitive", [](const Json& t) { return t["Status_Message"]; }},
        NothingCase{"KeyOfAMissingKey", [](const Json& t) { return t["profile"]["name"]; }},
        NothingCase{"IndexPastTheEnd", [](const Json& t) { return t["modules"][2]; }},
        NothingCase{"NegativeIndex", [](const Json& t) { return t["modules"][-1]; }},
        NothingCase{"KeyOfAnArray", [](const Json& t) { return t["modules"]["video"]; }},
        NothingCase{"IndexOfAnObject", [](const Json& t) { return t[0]; }},
        NothingCase{"KeyOfAString", [](const Json& t) { return t["username"]["x"]; }},
        NothingCase{"Null", [](const Json& t) { return t["nothing"]; }},
        NothingCase{"NotJson", [](const Json&) { return Json::parse("<html>502 Bad Gateway</html>"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, ValuesOfTheWrongTypeAreNothing) {
  Json tree = Json::parse(reply);
  // Text comes from JSON strings only, numbers from JSON numbers only.
  EXPECT_EQ(tree["count"].string(), "");
  EXPECT_EQ(tree["flag"].string(), "");
  // Digits inside quotes are not converted: "42" reads as 0 here, and isNumber() is how a caller
  // learns that this 0 is no real number.
  EXPECT_EQ(tree["id_as_text"].integer(), 0);
  EXPECT_EQ(tree["flag"].integer(), 0);
  EXPECT_FALSE(tree["id_as_text"].isNumber());
  EXPECT_FALSE(tree["flag"].isNumber());
  EXPECT_EQ(tree["username"].count(), 0u);
  // Only a JSON true is true: not a number, a text or a missing key.
  EXPECT_TRUE(tree["flag"].boolean());
  EXPECT_FALSE(tree["count"].boolean());
  EXPECT_FALSE(tree["username"].boolean());
  EXPECT_FALSE(tree["token"].boolean());
}

TEST(Json, IntegerOfAFractionIsCutTowardZeroAndOf33BitsIsZero) {
  Json tree = Json::parse(reply);
  EXPECT_EQ(tree["ratio"].integer(), 2);
  // Cutting toward zero gives -7 for -7.9, where rounding down would give -8.
  EXPECT_EQ(tree["negative"].integer(), -7);
  EXPECT_EQ(tree["huge"].integer(), 0);
  EXPECT_DOUBLE_EQ(tree["huge"].number(), 4294967296.0);
  // Both ends of the 32-bit range are themselves valid; only values beyond them become 0.
  EXPECT_EQ(Json::parse("[-2147483648, 2147483647, -2147483649, 1e300]")[0].integer(), INT32_MIN);
  EXPECT_EQ(Json::parse("[-2147483648, 2147483647, -2147483649, 1e300]")[1].integer(), INT32_MAX);
  // One below the minimum would wrap round to 2147483647 if its upper bits were merely dropped, so
  // this case proves a range check. The 2^32 case cannot, as its lower 32 bits are 0 anyway.
  EXPECT_EQ(Json::parse("[-2147483648, 2147483647, -2147483649, 1e300]")[2].integer(), 0);
  EXPECT_EQ(Json::parse("[-2147483648, 2147483647, -2147483649, 1e300]")[3].integer(), 0);
}

TEST(Json, ParseNeverThrowsAndNonJsonIsAnEmptyTree) {
  // These brackets are never closed, so the text is both malformed and far deeper than a parser
  // recursing once per level could be sure to survive.
  const std::string deep(100000, '[');
  for (std::string text : {std::string(), std::string("   "), std::string("{"),
                           std::string("{\"a\": 1,}"), std::string("\"\xff\xfe\""),
                           std::string("{\"a\": 1} trailing"), deep}) {
    Json tree;
    EXPECT_NO_THROW(tree = Json::parse(text)) << text.substr(0, 20);
    EXPECT_FALSE(tree.exists()) << text.substr(0, 20);
    // A tree that does not exist is written as no text at all, not as "null".
    EXPECT_EQ(tree.text(), "");
  }
}

// Well-formed documents nested `depth` levels, as arrays or as objects: the 60 000 levels of a
// 120 KB reply overflowed the stack when the tree was written back for the log.
std::string nested(int depth, bool objects) {
  // For depth 2 this gives [[1]] or {"a":{"a":1}}. The innermost 1 adds no level of its own.
  std::string text;
  for (int i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
  text += "1";
  for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
  return text;
}

TEST(Json, DocumentsNestedPastTheLimitAreRefusedWhole) {
  struct Case {
    int depth;
    bool objects;
    bool read;
  };
  // The limit itself is still read and one level more is refused, for arrays and objects alike.
  for (auto c : {Case{limits::jsonDepth, false, true}, Case{limits::jsonDepth, true, true},
                 Case{limits::jsonDepth + 1, false, false}, Case{limits::jsonDepth + 1, true, false},
                 Case{60000, false, false}, Case{60000, true, false}}) {
    Json tree = Json::parse(nested(c.depth, c.objects));
    EXPECT_EQ(tree.exists(), c.read) << c.depth << (c.objects ? " objects" : " arrays");
    EXPECT_EQ(tree.text().empty(), !c.read) << c.depth;
  }
  // A deep part anywhere refuses the whole reply, not only that part.
  Json tree = Json::parse(R"({"status_message": "ok", "x": )" + nested(limits::jsonDepth, false) + "}");
  // The array alone has exactly the permitted depth; the object around it adds the one level that
  // is too many.
  EXPECT_FALSE(tree.exists());
}

TEST(Json, CommentsAreAllowed) {
  EXPECT_EQ(Json::parse("{ // the module list\n \"a\": \"b\" /* end */ }")["a"].string(), "b");
}

TEST(Json, TextWritesTheTreeBack) {
  Json tree = Json::parse(R"({"b": [1, "two", null], "a": {"c": 2.5}})");
  EXPECT_EQ(Json::parse(tree.text())["b"][1].string(), "two");
  // A subtree is written by itself, compactly and without the spaces of the source.
  EXPECT_EQ(tree["b"].text(), R"([1,"two",null])");
  // A lone string is a complete document too, and the escape comes back as the two UTF-8 bytes of
  // the character.
  EXPECT_EQ(Json::parse(R"("k\u00e4se")").text(), "\"k\xc3\xa4se\"");
}

TEST(Json, AChildOutlivesItsDocument) {
  Json modules;
  {
    // The document is destroyed at the closing brace, so modules has to keep its elements alive by
    // itself.
    Json document = Json::parse(reply);
    modules = document["modules"];
  }
  EXPECT_EQ(modules[0]["video"].string(), "m1.mp4");
}

}  // namespace
}  // namespace rehearse
