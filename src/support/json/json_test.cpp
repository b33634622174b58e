#include "support/json/json.h"

#include <gtest/gtest.h>

namespace zorv::json {
namespace {

TEST(JsonTest, RoundTripKeepsNumbersAndSortsKeys) {
  auto v = Parse(R"({"b": 12345678901234567890, "a": [1.50, -0, 1e5], "c": {"x": null}})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(Write(*v), R"({"a":[1.50,-0,1e5],"b":12345678901234567890,"c":{"x":null}})");
}

TEST(JsonTest, IndentedForm) {
  auto v = Parse(R"({"k":[1,{}],"e":[],"s":"<&>"})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(Write(*v, {.indent = 4}),
            "{\n    \"e\": [],\n    \"k\": [\n        1,\n        {}\n    ],\n"
            "    \"s\": \"\\u003c\\u0026\\u003e\"\n}");
  EXPECT_EQ(Write(*v, {.indent = 0, .htmlEscape = false}), R"({"e":[],"k":[1,{}],"s":"<&>"})");
}

TEST(JsonTest, StringEscapes) {
  EXPECT_EQ(Quote("a\"b\\c\n\t\x01\xe2\x80\xa8"), "\"a\\\"b\\\\c\\n\\t\\u0001\\u2028\"");
  EXPECT_EQ(Quote("bad\xff"), "\"bad\\ufffd\"");
  auto v = Parse(R"("\u00e9\ud83d\ude00\/")");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->AsString(), "\xc3\xa9\xf0\x9f\x98\x80/");
}

TEST(JsonTest, EveryByteThatNeedsEscapingIsFoundWhereverItStands) {
  // Runs of plain bytes are passed over several at a time: a byte to escape
  // at any place of such a run, or near its end, is still escaped.
  struct Case {
    std::string bytes;
    std::string html;   // written with the HTML escapes
    std::string plain;  // written without them
  };
  const Case cases[] = {
      {"\"", "\\\"", "\\\""},
      {"\\", "\\\\", "\\\\"},
      {"\n", "\\n", "\\n"},
      {std::string(1, '\0'), "\\u0000", "\\u0000"},
      {"\x1f", "\\u001f", "\\u001f"},
      {"<", "\\u003c", "<"},
      {">", "\\u003e", ">"},
      {"&", "\\u0026", "&"},
      {"\x7f", "\x7f", "\x7f"},
      {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
      {"\xe2\x80\xa9", "\\u2029", "\xe2\x80\xa9"},
      {"\xff", "\\ufffd", "\\ufffd"},
  };
  for (const Case& c : cases) {
    for (size_t at = 0; at <= 19; ++at) {
      const std::string before(at, 'a');
      const std::string after(19 - at, 'z');
      const std::string text = before + c.bytes + after;
      EXPECT_EQ(Quote(text), "\"" + before + c.html + after + "\"") << at << " " << c.html;
      EXPECT_EQ(Quote(text, false), "\"" + before + c.plain + after + "\"") << at << " " << c.plain;
    }
  }
  // Only plain bytes, of every length around the run's step.
  for (size_t length = 0; length <= 33; ++length) {
    const std::string text(length, '~');
    EXPECT_EQ(Quote(text), "\"" + text + "\"");
  }
}

TEST(JsonTest, BytesThatAreNoUtf8ReadAsTheyAreWritten) {
  // Each byte that does not decode is U+FFFD, in keys and values, escaped or
  // not, so a value written and read back equals the value read.
  const std::pair<std::string, std::string> cases[] = {
      {"\"a\xff\xfe"
       "b\"",
       "a\xef\xbf\xbd\xef\xbf\xbd"
       "b"},
      {"\"\\n\xc3\"", "\n\xef\xbf\xbd"},
      {"\"\xed\xa0\x80\"", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\"\xc3\xa9\"", "\xc3\xa9"},
  };
  for (const auto& [document, text] : cases) {
    usererr::Result<Value> v = Parse(document);
    ASSERT_TRUE(v.ok()) << document;
    EXPECT_EQ(v->AsString(), text) << document;
    EXPECT_EQ(*Parse(Write(*v)), *v) << document;
  }
  usererr::Result<Value> object = Parse("{\"k\xff\": 1}");
  ASSERT_TRUE(object.ok());
  EXPECT_NE(object->Find("k\xef\xbf\xbd"), nullptr);
}

TEST(JsonTest, RejectsInvalidDocuments) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\"}", "01", "1.", "tru", "\"\x01\"", "[1] x",
                          "{\"a\":1,}", "\"\\x\""}) {
    EXPECT_FALSE(Parse(bad).ok()) << bad;
  }
  EXPECT_FALSE(Parse(std::string(1000, '[') + std::string(1000, ']')).ok());
  EXPECT_TRUE(Parse(std::string(500, '[') + std::string(500, ']')).ok());
}

TEST(JsonTest, NumberText) {
  EXPECT_EQ(NumberToText(42), "42");
  EXPECT_EQ(NumberToText(1.5), "1.5");
  EXPECT_EQ(NumberToText(1e21), "1e+21");
  EXPECT_EQ(NumberToText(1e-7), "1e-7");
  EXPECT_EQ(NumberToText(123456789), "123456789");
}

TEST(JsonTest, StreamingWriterKeepsGivenOrder) {
  Writer w({.indent = 2});
  w.BeginObject().Key("z").Number(int64_t{1}).Key("a").BeginArray().String("x").Null().EndArray();
  w.Key("o").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.str(), "{\n  \"z\": 1,\n  \"a\": [\n    \"x\",\n    null\n  ],\n  \"o\": {}\n}");
  Writer c;
  c.BeginObject().Key("b").Bool(true).Key("a").Raw(*Parse("{\"y\":1,\"x\":2}")).EndObject();
  EXPECT_EQ(c.str(), R"({"b":true,"a":{"x":2,"y":1}})");
  // Keys of the format's own are written as they are, in either form.
  Writer p;
  p.BeginObject().PlainKey("k").Bool(false).Key("<").Number(int64_t{-12}).PlainKey("n").Null();
  p.EndObject();
  EXPECT_EQ(p.str(), R"({"k":false,"\u003c":-12,"n":null})");
  Writer pi({.indent = 1});
  pi.BeginObject().PlainKey("k").BeginArray().EndArray().PlainKey("m").Number(int64_t{7});
  pi.EndObject();
  EXPECT_EQ(pi.str(), "{\n \"k\": [],\n \"m\": 7\n}");
}

TEST(JsonTest, CaseInsensitiveLookup) {
  auto v = Parse(R"({"SessionID":"s","mail":"m"})");
  ASSERT_TRUE(v.ok());
  ASSERT_NE(v->FindIgnoreCase("sessionid"), nullptr);
  EXPECT_EQ(v->FindIgnoreCase("MAIL")->AsString(), "m");
  EXPECT_EQ(v->FindIgnoreCase("none"), nullptr);
}

}  // namespace
}  // namespace zorv::json
