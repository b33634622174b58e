#include "format/table/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing/trace_capture.h"

namespace zorv::format::table {
namespace {

std::string table(std::string_view body, std::string_view rows, std::vector<Column> columns) {
  auto out = WriteOutputAsTable(body, rows, columns);
  EXPECT_TRUE(out.ok()) << body;
  return out.ok() ? *out : "";
}

TEST(WriteOutputAsTableTest, HeaderRowsEmptyLineAndFooter) {
  const std::string body =
      R"({"items":[{"name":"alpha","id":"a-1"},{"name":"beta","id":"b-22"},{"id":"c"}]})";
  EXPECT_EQ(table(body, ".items[]", {{"Name", ".name"}, {"ID", ".id"}}),
            "Name      ID        \n"
            "alpha     a-1       \n"
            "beta      b-22      \n"
            "<null>    c         \n"
            "\n"
            "3 entries");
  // A column with fewer results leaves the last cells of its column empty.
  EXPECT_EQ(table(body, ".items[]", {{"Name", ".name // empty"}, {"ID", ".id"}}),
            "Name      ID        \n"
            "alpha     a-1       \n"
            "beta      b-22      \n"
            "          c         \n"
            "\n"
            "3 entries");
  EXPECT_EQ(table(R"({"items":[]})", ".items[]", {{"Name", ".name"}}), "Name      \n\n0 entries");
  EXPECT_EQ(table(R"([{"n":1}])", ".[]", {{"N", ".n"}}), "N         \n1         \n\n1 entries");
}

TEST(WriteOutputAsTableTest, ColumnWidthsFollowTheWidestCellInCharacters) {
  const std::string body =
      R"([{"a":"exactly9c","b":"caf\u00e9 cr\u00e8me br\u00fbl\u00e9e","c":1234567}])";
  EXPECT_EQ(table(body, ".[]", {{"A", ".a"}, {"Long column label", ".b"}, {"C", ".c"}}),
            "A         Long column label C            \n"
            "exactly9c café crème brûlée 1.234567e+06 \n"
            "\n"
            "1 entries");
}

TEST(WriteOutputAsTableTest, CellsAreNormalized) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"two\nlines", "two lines"},
      {"a\tb\rc\fd", "a b c d"},
      {"back\bspace", "backspace"},
      // other control characters are shown, and counted as shown
      {"keep\x01\x1b[31m", "keep\\u0001\\u001b[31m"},
      {std::string(94, 'e') + "\x1b", std::string(94, 'e') + "\\u001b"},
      {std::string(96, 'e') + "\x1b", std::string(96, 'e') + "\\..."},
      {std::string(95, 'w') + "\xf0\x9f\x9b\x91zz", std::string(95, 'w') + "\xf0\\x9f..."},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {std::string(100, 'x'), std::string(100, 'x')},
      {std::string(101, 'x'), std::string(97, 'x') + "..."},
      {std::string(150, 'y'), std::string(97, 'y') + "..."},
      {std::string(96, 'z') + "\xe2\x82\xac" + std::string(10, 'z'),
       std::string(96, 'z') + "\xe2" + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeCell(c.in), c.out) << c.in;
}

TEST(WriteOutputAsTableTest, CharacterCountCountsCodePoints) {
  struct Case {
    std::string_view text;
    size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"caf\xc3\xa9", 4},
      {"\xe2\x82\xac", 1},
      {"\xf0\x9f\x98\x80", 1},
      {"\xe2\x82", 2},
      {"\xff\xfe", 2},
      {"\xc0\xaf", 2},
      {"\xed\xa0\x80", 3},
      {"a\xe2", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterCount(c.text), c.count) << c.text;
}

TEST(WriteOutputAsTableTest, LayoutPadsEveryCellOfEveryLine) {
  EXPECT_EQ(LayOutCells({{"h1", "h2"}, {"a"}, {"", "0123456789ab"}}),
            "h1        h2           \n"
            "a         \n"
            "          0123456789ab \n");
  EXPECT_EQ(LayOutCells({{}}), "\n");
}

TEST(WriteOutputAsTableTest, FailsForInvalidBodyAndUnparsableQuery) {
  testsupport::TraceCapture trace;
  EXPECT_FALSE(WriteOutputAsTable("not json", ".[]", std::vector<Column>{{"A", ".a"}}).ok());
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{
                               "Rendering failed due to invalid JSON: invalid character 'o' at "
                               "offset 1"});
  trace.Clear();
  EXPECT_FALSE(WriteOutputAsTable(R"([{"a":{}}])", ".[]",
                                  std::vector<Column>{{"A", ".a"}, {"B", ".b | ("}, {"C", ".c"}})
                   .ok());
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "Query '.[]|.a' resolves to a JSON object which is not supported for rendering",
                "Query '.[]|.b | (' could not be parsed"}));
}

TEST(WriteOutputAsTableTest, RowsThatAreNotObjectsShowEngineErrorsAsNull) {
  testsupport::TraceCapture trace;
  EXPECT_EQ(table(R"({"items":[{"n":"x"},5]})", ".items[]", {{"N", ".n"}}),
            "N         \nx         \n<null>    \n\n2 entries");
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{
                               "Query '.items[]|.n' failed with Cannot index number with string "
                               "\"n\""});
}

TEST(WriteOutputAsTableTest, LargeBodiesGiveEveryRowAndAGroupedFooter) {
  const size_t n = 100000;
  std::string body = "{\"items\":[";
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) body += ',';
    body += "{\"id\":" + std::to_string(i) + ",\"name\":\"n" + std::to_string(i) + "\"}";
  }
  body += "]}";
  const std::string out =
      table(body, ".items[]", {{"ID", ".id"}, {"Name", ".name | ascii_upcase"}});
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(n + 2));
  EXPECT_NE(out.find("\n99999     N99999    \n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 16), "\n100,000 entries");
}

// Rows of the shape ".items[]" are decoded one at a time; "(.items[])" makes
// the same table from the whole decoded body. Both must agree on every body.
TEST(WriteOutputAsTableTest, RowByRowGivesTheTableOfTheWholeBody) {
  struct Case {
    std::string body;
    std::vector<Column> columns;
  } cases[] = {
      {R"({"items":[{"a":"x","b":1},{"b":2e6},{"a":null,"b":true}]})", {{"A", ".a"}, {"B", ".b"}}},
      // More or fewer results than rows in a column.
      {R"({"items":[{"t":[1,2]},{"t":[]},{"t":[3]}]})", {{"T", ".t[]"}, {"N", ".t | length"}}},
      {R"({"items":[{"a":"y"},{"a":"z"}]})",
       {{"A", ".a // empty"}, {"S", "select(.a == \"z\") | .a"}}},
      // A member named twice keeps its last value.
      {R"({"items":[{"a":"first","a":"second"}]})", {{"A", ".a"}}},
      {R"({"items":[{"a":"x"}],"items":[{"a":"y"}]})", {{"A", ".a"}}},
      // Rows that are not objects: an error of the engine ends the results.
      {R"({"items":[{"a":"x"},7,{"a":"z"}]})", {{"A", ".a"}}},
      {R"({"items":{"k":{"a":"x"}}})", {{"A", ".a"}}},
      {R"({"items":null})", {{"A", ".a"}}},
      // Control characters, long texts and lists in cells.
      {R"({"items":[{"a":"l1\nl2\u0007","b":[1],"c":{}}]})",
       {{"A", ".a"}, {"B", ".b"}, {"C", ".c"}, {"L", ".a * 60"}}},
      // Columns the engine answers.
      {R"({"items":[{"a":"x"},{"a":"y"}]})", {{"A", ".a | ascii_upcase"}, {"B", ".a"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table(c.body, ".items[]", c.columns), table(c.body, "(.items[])", c.columns))
        << c.body;
  }
}

TEST(WriteOutputAsTableTest, RowByRowTracesListsAndDictionariesColumnByColumn) {
  testsupport::TraceCapture trace;
  EXPECT_EQ(table(R"({"items":[{"a":[1],"b":{}},{"a":{},"b":[2]}]})", ".items[]",
                  {{"A", ".a"}, {"B", ".b"}}),
            "A               B               \n"
            "<complex value> <complex value> \n"
            "<complex value> <complex value> \n"
            "\n"
            "2 entries");
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{
                "Query '.items[]|.a' resolves to a JSON array which is not supported for rendering",
                "Query '.items[]|.a' resolves to a JSON object which is not supported for "
                "rendering",
                "Query '.items[]|.b' resolves to a JSON object which is not supported for "
                "rendering",
                "Query '.items[]|.b' resolves to a JSON array which is not supported for "
                "rendering"}));
}

}  // namespace
}  // namespace zorv::format::table
