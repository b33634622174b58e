#include "format/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/jsonutil/isolated_run.h"
#include "platform/system.h"
#include "support/testing/trace_capture.h"

namespace zorv::format {
namespace {

using command::Rendering;

Rendering textRendering(std::string text) {
  Rendering r;
  r.Format = "text";
  r.Text = std::move(text);
  return r;
}

Rendering tableRendering() {
  Rendering r;
  r.Format = "table";
  r.Rows = ".items[]";
  r.Columns = {{"Name", ".name"}};
  return r;
}

Rendering plainRendering(std::string format) {
  Rendering r;
  r.Format = std::move(format);
  return r;
}

class FormatterTest : public ::testing::Test {
 protected:
  static std::string format(std::vector<Rendering> renderings, std::string_view body,
                            std::string_view outputFormat = "") {
    command::ResponseMappingEntry entry;
    entry.Renderings = std::move(renderings);
    const auto accessor = command::ParameterValueAccessor::FromValues({{"subaccount", "sa-7"}});
    return NewFormatter(entry, accessor, outputFormat)->Format(body);
  }
};

TEST_F(FormatterTest, RenderingsInOrderSeparatedByAnEmptyLine) {
  const std::string body = R"({"id":"x1","items":[{"name":"a"}]})";
  EXPECT_EQ(format({textRendering("Created {subaccount}."), textRendering("ID {RESPONSE.BODY.id}")},
                   body),
            "Created sa-7.\n\nID x1");
  EXPECT_EQ(format({textRendering("Found:"), tableRendering()}, body),
            "Found:\n\nName      \na         \n\n1 entries");
  EXPECT_EQ(format({}, body), "");
  for (const char* f : {"raw", "json", "", "unknown", "TABLE"}) {
    EXPECT_EQ(format({plainRendering(f)}, "  not {json"), "  not {json") << f;
  }
}

TEST_F(FormatterTest, FailingTableOrObjectGivesTheIndentedJSONAlone) {
  testsupport::TraceCapture trace;
  const std::string body = R"([{"z":1,"a":12345678901234567890}])";
  Rendering object;
  object.Format = "object";
  object.Properties = {{"A", ".a"}};
  EXPECT_EQ(format({textRendering("shown before"), object}, body),
            "[\n  {\n    \"z\": 1,\n    \"a\": 12345678901234567890\n  }\n]");
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "JSON Array cannot be rendered as 'object' when rendering properties are used",
                "Rendering as 'object' failed, falling back to rendering as 'json'"}));
}

TEST_F(FormatterTest, TableOverABodyThatIsNotJSONPrintsTheBody) {
  testsupport::TraceCapture trace;
  EXPECT_EQ(format({tableRendering()}, "Service unavailable"), "Service unavailable");
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "Rendering failed due to invalid JSON: invalid character 'S' at offset 0",
                "Rendering as 'table' failed, falling back to rendering as 'json'",
                "JSON rendering failed due to invalid JSON: invalid character 'S' at offset 0",
                "Rendering as 'json' failed, falling back to rendering as 'raw'"}));
}

TEST_F(FormatterTest, JSONFormatOptionIgnoresRenderings) {
  EXPECT_EQ(format({textRendering("ignored"), tableRendering()}, R"( {"b":[],"a":1.50} )", "json"),
            "{\n  \"b\": [],\n  \"a\": 1.50\n} ");
  testsupport::TraceCapture trace;
  EXPECT_EQ(format({tableRendering()}, "plain\ntext", "json"), "plain\ntext");
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "JSON rendering failed due to invalid JSON: invalid character 'p' at offset 0",
                "Rendering as 'json' failed, falling back to rendering as 'raw'"}));
}

TEST_F(FormatterTest, HasRawRenderingOnlyForExactlyRaw) {
  const auto has = [](std::vector<Rendering> renderings) {
    return NewFormatterForRenderings(
               std::move(renderings), [](std::string_view t) { return std::string(t); }, "")
        ->HasRawRendering();
  };
  EXPECT_TRUE(has({textRendering("x"), plainRendering("raw")}));
  EXPECT_FALSE(has({plainRendering("RAW"), plainRendering("json"), textRendering("raw")}));
  EXPECT_FALSE(has({}));
}

// Queries that never end, each within its own limits: together they are held
// to one budget per answer, so twelve of them cost the budget, not twelve
// times the limit of one. The rest of the rendering, also of a later
// rendering of the same answer, shows "<null>" and the trace says why;
// queries answered without the engine still show their values, and the next
// answer starts with a budget of its own.
TEST_F(FormatterTest, EndlessQueriesOfAnAnswerShareOneBudget) {
  jsonutil::EngineBudget small;
  small.cpuSeconds = 1;
  small.wallSeconds = 1;
  small.renderingSeconds = 2;
  const jsonutil::EngineBudget saved = jsonutil::SetEngineBudget(small);
  constexpr int kEndless = 12;
  Rendering table;
  table.Format = "table";
  table.Rows = ".";
  table.Columns = {{"Name", ".name"}};
  Rendering object;
  object.Format = "object";
  std::vector<std::string> endless;
  for (int i = 0; i < kEndless; ++i) {
    endless.push_back("until(false; .) | " + std::to_string(i));
    (i < kEndless / 2 ? table.Columns : object.Properties)
        .push_back({"C" + std::to_string(i), endless.back()});
  }
  object.Properties.push_back({"Name", ".name"});

  testsupport::TraceCapture trace;
  const std::string shown = format({table, object}, R"({"name":"alpha","n":4})");
  std::string expectedRow = "alpha     ";
  for (int i = 0; i < kEndless / 2; ++i) expectedRow += "<null>    ";
  EXPECT_NE(shown.find("\n" + expectedRow + "\n"), std::string::npos) << shown;
  for (int i = kEndless / 2; i < kEndless; ++i) {
    EXPECT_NE(shown.find("C" + std::to_string(i) + ": <null>\n"), std::string::npos) << shown;
  }
  EXPECT_NE(shown.find("Name: alpha"), std::string::npos) << shown;
  int spent = 0;
  for (const std::string& query : endless) {
    // A column's query runs after the rows query: ". | QUERY".
    const std::string failed = query + "' failed with ";
    int lines = 0;
    for (const std::string& line : trace.Lines()) {
      const size_t at = line.find(failed);
      if (at == std::string::npos) continue;
      ++lines;
      if (line.substr(at + failed.size()) ==
          "the queries of the rendering used up their budget of 2 seconds") {
        ++spent;
      }
    }
    EXPECT_EQ(lines, 1) << query;
  }
  // At most the first few ran before the budget was spent (one second each);
  // generously bounded for a busy machine.
  EXPECT_GE(spent, kEndless - 4);

  // The next answer has a budget of its own.
  Rendering next;
  next.Format = "object";
  next.Properties = {{"Twice", "def twice: . * 2; .n | twice"}};
  EXPECT_EQ(format({next}, R"({"n":4})"), "Twice: 8");
  jsonutil::SetEngineBudget(saved);
}

// Queries the engine runs in its worker give their results as values of
// the answer (texts with any characters, numbers); one that takes
// more memory than the budget shows "<null>" and the trace says why.
TEST_F(FormatterTest, EngineQueriesGiveTheirValuesAndEndAtTheMemoryBudget) {
  jsonutil::EngineBudget budget;
  budget.cpuSeconds = 20;
  budget.wallSeconds = 60;
  budget.memoryMiB = 64;
  budget.renderingSeconds = 60;
  const jsonutil::EngineBudget saved = jsonutil::SetEngineBudget(budget);
  // AddressSanitizer's allocator does not stop at a memory limit of the
  // process: there the query over the budget is left out.
  const bool memoryLimitHolds = !platform::kBuiltWithAddressSanitizer;
  Rendering object;
  object.Format = "object";
  object.Properties = {
      {"Found", "def pick: .items | map(select(.n > 1)); pick | map(.name) | join(\",\")"},
      {"Sum", "def total: map(.n) | add; .items | total / 4"},
      {"First", "def first2: .items[0].name; first2 | ascii_upcase"},
  };
  if (memoryLimitHolds) object.Properties.push_back({"Big", "[range(100000000)] | length"});
  testsupport::TraceCapture trace;
  const std::string shown = format(
      {object}, R"({"items":[{"name":"a","n":1},{"name":"b\"ü\n","n":2},{"name":"c","n":3}]})");
  EXPECT_NE(shown.find("Found: b\"ü\n,c\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Sum: 1.5\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("First: A"), std::string::npos) << shown;
  if (memoryLimitHolds) {
    EXPECT_NE(shown.find("Big: <null>"), std::string::npos) << shown;
    EXPECT_EQ(trace.Lines(),
              std::vector<std::string>{"Query '[range(100000000)] | length' failed with the query "
                                       "needed more than its budget of 64 MiB of memory"});
  } else {
    EXPECT_TRUE(trace.Lines().empty());
  }
  jsonutil::SetEngineBudget(saved);
}

TEST(CutoffAndAddHintTest, LongBodiesAreCutAtByte1000) {
  EXPECT_EQ(CutoffAndAddHint(""), "");
  EXPECT_EQ(CutoffAndAddHint(std::string(1000, 'a')), std::string(1000, 'a'));
  EXPECT_EQ(CutoffAndAddHint(std::string(1001, 'a')),
            std::string(1000, 'a') + "\n(Remaining 1 characters not displayed)");
  EXPECT_EQ(CutoffAndAddHint(std::string(2500, 'b')),
            std::string(1000, 'b') + "\n(Remaining 1,500 characters not displayed)");
  const std::string euros = std::string(999, 'c') + "\xe2\x82\xac";
  EXPECT_EQ(CutoffAndAddHint(euros),
            std::string(999, 'c') + "\xe2" + "\n(Remaining 2 characters not displayed)");
}

}  // namespace
}  // namespace zorv::format
