#include "format/jsonutil/jsonutil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "format/jsonutil/isolated_run.h"
#include "platform/environment.h"
#include "support/testing/trace_capture.h"

// Present in builds with the leak checker, under the names it gives them.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void __lsan_disable() __attribute__((weak));
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void __lsan_enable() __attribute__((weak));

namespace zorv::format::jsonutil {
namespace {

using testsupport::TraceCapture;

// Runs f with the leak checker ignoring what is allocated meanwhile: libjq
// loses a few bytes compiling an unterminated string, and an engine state
// given up after an abort is never freed.
template <typename F>
void ignoringEngineLeaks(F f) {
  if (__lsan_disable != nullptr) __lsan_disable();
  f();
  if (__lsan_enable != nullptr) __lsan_enable();
}

Value decode(std::string_view body) {
  auto v = ParseJSON(body);
  EXPECT_TRUE(v.ok()) << body;
  return v.ok() ? std::move(v).value() : Value();
}

TEST(GetValueFromJSONTest, ScalarTextForms) {
  const Value body = decode(R"({"i":42,"f":1.5,"n6":123456,"m":1000000,"m7":1234567,
      "small":0.00001,"b":999999,"h":0.5,"neg":-2.5e-7,"z":-0,"big":12345678901234567890,
      "huge":1e400,"t":true,"no":false,"s":"caf\u00e9 \"q\"\n","nul":null,"ms":1700000000000})");
  struct Case {
    std::string_view query;
    std::string_view text;
  } cases[] = {
      {".i", "42"},
      {".f", "1.5"},
      {".n6", "123456"},
      {".m", "1e+06"},
      {".m7", "1.234567e+06"},
      {".small", "1e-05"},
      {".b", "999999"},
      {".h", "0.5"},
      {".neg", "-2.5e-07"},
      {".z", "-0"},
      {".big", "1.2345678901234567e+19"},
      {".huge", "+Inf"},
      {".ms", "1.7e+12"},
      {".t", "true"},
      {".no", "false"},
      {".s", "caf\xc3\xa9 \"q\"\n"},
      {".nul", "<null>"},
      {".missing", "<null>"},
      {".i + 1", "43"},
      {"[.i, .f] | add", "43.5"},
  };
  TraceCapture trace;
  for (const auto& c : cases) {
    const auto got = GetValueFromJSON(body, c.query);
    EXPECT_EQ(got.text, c.text) << c.query;
    EXPECT_TRUE(got.result.has_value()) << c.query;
  }
  EXPECT_TRUE(trace.Lines().empty());
}

TEST(GetValueFromJSONTest, ResultKindsAndTheirTraceLines) {
  const Value body = decode(R"({"items":[{"n":1},{"n":2},{"n":3}],"o":{"a":1},"num":5})");
  struct Case {
    std::string_view query;
    std::string_view text;
    bool hasResult;
    std::vector<std::string> trace;
  } cases[] = {
      {".items[]", "<null>", false, {}},
      {".items[] | select(.n > 5)", "<null>", false, {}},
      {".o",
       "<complex value>",
       true,
       {"Query '.o' resolves to a JSON object which is not supported for rendering"}},
      {".items",
       "<complex value>",
       true,
       {"Query '.items' resolves to a JSON array which is not supported for rendering"}},
      {".num.x",
       "<null>",
       true,
       {"Query '.num.x' failed with Cannot index number with string \"x\""}},
      {"error({\"code\":7})",
       "<null>",
       true,
       {"Query 'error({\"code\":7})' failed with {\"code\":7}"}},
      {"\"[1,\" | fromjson",
       "<null>",
       true,
       {"Query '\"[1,\" | fromjson' failed with Unfinished JSON term at EOF at line 1, column 3"}},
      {".items[", "<null>", false, {"Query '.items[' could not be parsed"}},
      // The engine reads ".e1" as a malformed number, not as a member name.
      {".items[] | .e1", "<null>", false, {"Query '.items[] | .e1' could not be parsed"}},
      {".o\r\n", "<null>", false, {"Query '.o\r\n' could not be parsed"}},
      {"input", "<null>", true, {"Query 'input' failed with break"}},
  };
  for (const auto& c : cases) {
    TraceCapture trace;
    const auto got = GetValueFromJSON(body, c.query);
    EXPECT_EQ(got.text, c.text) << c.query;
    EXPECT_EQ(got.result.has_value(), c.hasResult) << c.query;
    EXPECT_EQ(trace.Lines(), c.trace) << c.query;
  }
}

TEST(GetValuesFromJSONTest, AllResultsInOrderOrFailureWhenQueryDoesNotParse) {
  const Value body = decode(R"({"items":[{"n":"a"},{"n":2},{"n":null},{"n":[1]}]})");
  TraceCapture trace;
  auto texts = GetValuesFromJSON(body, ".items[] | .n");
  ASSERT_TRUE(texts.ok());
  EXPECT_EQ(*texts, (std::vector<std::string>{"a", "2", "<null>", "<complex value>"}));
  // An error ends the results: what came before it is kept.
  texts = GetValuesFromJSON(body, ".items[] | .n | if . == 2 then error(\"two\") else . end");
  ASSERT_TRUE(texts.ok());
  EXPECT_EQ(*texts, (std::vector<std::string>{"a", "<null>"}));
  texts = GetValuesFromJSON(body, ".items[] | .n | empty");
  ASSERT_TRUE(texts.ok());
  EXPECT_TRUE(texts->empty());
  EXPECT_FALSE(GetValuesFromJSON(body, ".items[] |").ok());
  EXPECT_EQ(trace.Lines().back(), "Query '.items[] |' could not be parsed");
}

TEST(DecodeJSONTest, StrictDecodingWithTraceOnFailure) {
  for (std::string_view bad : {"", "nan", "01", "+1", ".5", "1.", "infinity", "{\"a\":1,}",
                               "plain text", "{\"a\":1} {}"}) {
    TraceCapture trace;
    const auto v = DecodeJSON(bad);
    ASSERT_FALSE(v.ok()) << bad;
    ASSERT_EQ(trace.Lines().size(), 1u) << bad;
    EXPECT_EQ(trace.Lines()[0], "Rendering failed due to invalid JSON: " + v.error().Message());
  }
  const std::string deep =
      std::string(kMaxDecodeDepth + 1, '[') + std::string(kMaxDecodeDepth + 1, ']');
  EXPECT_FALSE(ParseJSON(deep).ok());
  const Value dup = decode(R"({"k":1,"k":2})");
  EXPECT_EQ(GetValueFromJSON(dup, ".k").text, "2");
  // Invalid UTF-8 is kept as the replacement character, as the engine holds texts.
  EXPECT_EQ(GetValueFromJSON(decode("[\"a\xff\"]"), ".[0]").text, "a\xef\xbf\xbd");
}

TEST(QuerySetTest, QueriesOfOneSetShareOneCompiledProgram) {
  const Value body = decode(R"({"a":"x","b":[3,1,2]})");
  const std::vector<std::string> queries = {".a | ascii_upcase", ".b | sort | .[0]", ".b | length",
                                            ".a", "# the body itself"};
  const size_t before = CompiledProgramCount();
  QuerySet set(queries);
  std::vector<std::string> texts;
  for (size_t i = 0; i < set.Size(); ++i) texts.push_back(GetValueFromJSON(body, set, i).text);
  EXPECT_EQ(texts, (std::vector<std::string>{"X", "1", "3", "x", "<complex value>"}));
  EXPECT_EQ(CompiledProgramCount(), before + 1);
  QuerySet again(queries);
  EXPECT_EQ(GetValueFromJSON(body, again, 1).text, "1");
  EXPECT_EQ(CompiledProgramCount(), before + 1);
  // Member paths alone compile nothing.
  QuerySet members({".a", ".b[]", ". | .b"});
  for (size_t i = 0; i < members.Size(); ++i) (void)GetValuesFromJSON(body, members, i);
  EXPECT_EQ(CompiledProgramCount(), before + 1);
}

TEST(QuerySetTest, AQueryThatDoesNotParseLeavesTheOthersWorking) {
  const Value body = decode(R"({"a":"x"})");
  QuerySet set({".a | ascii_upcase", "1 +", ".a) , (.a", "\"open", ".a # note"});
  TraceCapture trace;
  EXPECT_EQ(GetValueFromJSON(body, set, 0).text, "X");
  EXPECT_EQ(GetValueFromJSON(body, set, 1).text, "<null>");
  EXPECT_EQ(GetValueFromJSON(body, set, 2).text, "<null>");
  ignoringEngineLeaks([&] { EXPECT_EQ(GetValueFromJSON(body, set, 3).text, "<null>"); });
  EXPECT_EQ(GetValueFromJSON(body, set, 4).text, "x");
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Query '1 +' could not be parsed",
                                                     "Query '.a) , (.a' could not be parsed",
                                                     "Query '\"open' could not be parsed"}));
}

TEST(QuerySetTest, KnownEngineFaultsNeitherHangNorEndTheProcess) {
  const Value body = decode(R"({"s":"abc","l":[1,2,3]})");
  struct Case {
    std::string_view query;
    std::string_view text;
  } cases[] = {
      {".s | gsub(\"\"; \"x\")", "xaxbxc"},
      {".s | gsub(\"^\"; \"-\")", "-a-b-c"},
      {".s | gsub(\"b*\"; \"x\")", "xaxxc"},
      {".s | gsub(\"b\"; \"x\")", "axc"},
      {".s | sub(\"\"; \"x\")", "xabc"},
      {".s | gsub(\"(?<c>[ac])\"; \"<\\(.c)>\")", "<a>b<c>"},
      {".s | indices(\"\") | length", "0"},
      {".s | index(\"\")", "<null>"},
      {".s | rindex(\"c\")", "2"},
      {".l | indices(2) | .[0]", "1"},
      {"[range(nan)] | length", "0"},
      {"[range(0; nan)] | length", "0"},
      {"[range(1; 4)] | add", "6"},
      {".l | del(.[nan]) | length", "3"},
      {".l | del(.[0]) | length", "2"},
      {".l | (.[1] |= . * 10) | .[1]", "20"},
      {"1e20 | todate", "<null>"},
      {"nan | todate", "<null>"},
      {"1700000000 | todate", "2023-11-14T22:13:20Z"},
      {"1700000000 | strftime(\"%Y\")", "2023"},
      {"$ENV | length", "0"},
      {"env | length", "0"},
  };
  TraceCapture trace;
  QuerySet set([&] {
    std::vector<std::string> q;
    for (const auto& c : cases) q.emplace_back(c.query);
    return q;
  }());
  for (size_t i = 0; i < set.Size(); ++i) {
    EXPECT_EQ(GetValueFromJSON(body, set, i).text, cases[i].text) << cases[i].query;
  }
  const std::vector<std::string> expectedTrace = {
      "Query '1e20 | todate' failed with errror converting number of seconds since epoch to "
      "datetime",
      "Query 'nan | todate' failed with errror converting number of seconds since epoch to "
      "datetime"};
  EXPECT_EQ(trace.Lines(), expectedTrace);
}

TEST(QuerySetTest, AnEngineAbortIsAFailedQueryAndTheProcessGoesOn) {
  const Value body = decode(R"({"l":[1,2,3]})");
  QuerySet set({".l | .[nan:] | length", ".l | map(. * 2) | add"});
  TraceCapture trace;
  // The engine fails an internal check on a NaN slice and calls abort().
  ignoringEngineLeaks([&] { EXPECT_EQ(GetValueFromJSON(body, set, 0).text, "<null>"); });
  EXPECT_EQ(trace.Lines(),
            std::vector<std::string>{"Query '.l | .[nan:] | length' failed with the query engine "
                                     "ended unexpectedly (Aborted)"});
  // The set compiles a fresh program for the next query.
  EXPECT_EQ(GetValueFromJSON(body, set, 1).text, "12");
}

// Small budgets, so that the queries below end quickly.
class EngineBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = SetEngineBudget({1, 10, 256, 1}); }
  void TearDown() override { SetEngineBudget(saved_); }

 private:
  EngineBudget saved_;
};

TEST_F(EngineBudgetTest, RunawayQueriesEndAsQueryErrors) {
  const Value body = decode(R"({"a":"x"})");
  struct Case {
    std::string_view query;
    std::string_view failure;  // the start of the error in the trace line
  } cases[] = {
      {"until(false; .)", "the query ran longer than its budget of 1 seconds"},
      {"last(range(1e15))", "the query ran longer than its budget of 1 seconds"},
      {"[range(100000000)]", "the query "},
      {"[repeat(1)]", "the query "},
      {"\"x\" * 2000000000 | length", "the query "},
      {"reduce range(200000) as $i (null; {a: .}) | tostring", "the query "},
  };
  for (const auto& c : cases) {
    TraceCapture trace;
    EXPECT_EQ(GetValueFromJSON(body, c.query).text, "<null>") << c.query;
    ASSERT_EQ(trace.Lines().size(), 1u) << c.query;
    const std::string expected = "Query '" + std::string(c.query) + "' failed with ";
    EXPECT_EQ(trace.Lines()[0].substr(0, expected.size() + c.failure.size()),
              expected + std::string(c.failure));
  }
  // Many results end at the budget for results, the earlier ones kept.
  TraceCapture trace;
  const auto texts = GetValuesFromJSON(body, "range(100000000)");
  ASSERT_TRUE(texts.ok());
  EXPECT_GT(texts->size(), 1000u);
  EXPECT_EQ(texts->front(), "0");
  EXPECT_EQ(texts->back(), "<null>");
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{"Query 'range(100000000)' failed with the "
                                                    "query gave more than its budget of 1 MiB of "
                                                    "results"});
}

TEST_F(EngineBudgetTest, EvaluationsOfARenderingShareAWorkerUntilOneFails) {
  const Value body = decode(R"({"l":[1,2,3],"s":"abc"})");
  struct Case {
    std::string_view query;
    std::string_view text;
  } cases[] = {
      {"reduce .l[] as $x (0; . + $x)", "6"},
      {". as $b | $b.s | ascii_upcase", "ABC"},
      {"def f: .l | length; f", "3"},
      // The engine aborts: the worker ends with it.
      {".l | .[nan:] | length", "<null>"},
      {"reduce .l[] as $x (1; . * $x)", "6"},
      // Past its processor time: the worker is ended.
      {"until(false; .)", "<null>"},
      {"def g: 7; g", "7"},
      {"reduce .l[] as $x (0; . + $x)", "6"},
  };
  const size_t before = EngineWorkerCount();
  TraceCapture trace;
  {
    const RenderingBudget rendering;
    QuerySet set([&] {
      std::vector<std::string> q;
      for (const auto& c : cases) q.emplace_back(c.query);
      return q;
    }());
    for (size_t i = 0; i < set.Size(); ++i) {
      ignoringEngineLeaks(
          [&] { EXPECT_EQ(GetValueFromJSON(body, set, i).text, cases[i].text) << cases[i].query; });
    }
  }
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "Query '.l | .[nan:] | length' failed with the query engine ended unexpectedly "
                "(Aborted)",
                "Query 'until(false; .)' failed with the query ran longer than its budget of 1 "
                "seconds"}));
#ifdef _WIN32
  // A worker is a new process of this program: one until the abort, one
  // until the time limit, one for the rest.
  EXPECT_EQ(EngineWorkerCount() - before, 3u);
#else
  // A copy of this process per evaluation.
  EXPECT_EQ(EngineWorkerCount() - before, std::size(cases));
#endif
}

TEST_F(EngineBudgetTest, DebugAndStderrWriteNothingAndPassTheirInputOn) {
  const Value body = decode(R"({"a":"x"})");
  // What reaches the error stream meanwhile.
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  ::dup2(::fileno(capture), 2);
  const std::string viaDebug = GetValueFromJSON(body, ".a | debug").text;
  const std::string viaStderr = GetValueFromJSON(body, ".a | stderr").text;
  const std::string both = GetValueFromJSON(body, "debug | stderr | .a").text;
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  EXPECT_EQ(viaDebug, "x");
  EXPECT_EQ(viaStderr, "x");
  EXPECT_EQ(both, "x");
  EXPECT_EQ(std::ftell(capture), 0L);
  std::fclose(capture);
}

TEST(QuerySetTest, TheJqCommandsUserLibraryIsNotImported) {
  const std::string home = ::testing::TempDir() + "/zorv-jq-home";
  std::error_code made;
  std::filesystem::create_directories(home, made);
  ASSERT_FALSE(made) << made.message();
  FILE* library = std::fopen((home + "/.jq").c_str(), "w");
  ASSERT_NE(library, nullptr);
  std::fputs("def broken: ;", library);  // would fail every compilation
  std::fclose(library);
  const char* saved = std::getenv("HOME");
  const std::string savedHome = saved ? saved : "";
  platform::SetEnvironment("HOME", home.c_str());
  const Value body = decode(R"({"a":"x"})");
  EXPECT_EQ(GetValueFromJSON(body, ".a | ascii_upcase | . + \"!\"").text, "X!");
  EXPECT_EQ(platform::GetEnvironment("HOME"), home);
  if (saved) {
    platform::SetEnvironment("HOME", savedHome.c_str());
  } else {
    platform::UnsetEnvironment("HOME");
  }
}

TEST(QuerySetTest, SelfContainedQueries) {
  struct Case {
    std::string_view query;
    bool selfContained;
  } cases[] = {
      {".a", true},
      {"[.a, {b: .c}] | map(.)", true},
      {"\"x)\\\"y\"", true},
      {"\"n: \\(.a | \"(\" + .b)\"", true},
      {".a # closing ) in a comment\n| .b", true},
      {".a)", false},
      {"(.a", false},
      {"\"open", false},
      {"\"\\(.a\"", false},
      {"[.a}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSelfContained(c.query), c.selfContained) << c.query;
}

}  // namespace
}  // namespace zorv::format::jsonutil
