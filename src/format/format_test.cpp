#include "format/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
