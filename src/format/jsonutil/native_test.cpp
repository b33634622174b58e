#include "format/jsonutil/native.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "format/jsonutil/decode.h"
#include "format/jsonutil/isolated_run.h"
#include "format/jsonutil/program.h"

namespace zorv::format::jsonutil {
namespace {

Value decode(std::string_view body) {
  auto v = ParseJSON(body);
  EXPECT_TRUE(v.ok()) << body;
  return v.ok() ? std::move(v).value() : Value();
}

// Each result as the engine prints it, with its kind (a NaN prints as null)
// and its text as renderings show it.
std::string describe(const std::vector<QueryResult>& results) {
  std::string out;
  for (const QueryResult& r : results) {
    if (r.failed) {
      out += "error: " + r.error + "\n";
      continue;
    }
    const Value dumped = Value::Adopt(jv_dump_string(r.value.Copy(), 0));
    out += std::to_string(static_cast<int>(r.value.Kind())) + " " +
           std::string(StringBytes(dumped.Borrow())) + " " + ScalarText(r.value.Borrow()) + "\n";
  }
  return out;
}

// Inputs with numbers at the edges, Unicode, nulls, missing keys and members
// of every kind under the same names, so that the same query meets values
// it can and cannot handle.
const char* const kInputs[] = {
    R"({"a":1,"b":"x","n":null,"s":"caf\u00e9 \ud83d\ude00","t":true,"f":false,
        "arr":[1,"two",null,[3],{"x":4}],"nums":[3,1.5,-2,1e300,5e-324],
        "obj":{"z":1,"y":{"x":2},"x":"three"},"date":1700000000.9,"ms":1700000000123,
        "iso":"2023-11-14T22:13:20Z","numtext":"12.50","big":12345678901234567890,
        "items":[{"name":"n1","id":1,"c":[{"name":"c1","id":2}]},{"name":null,"id":-0.0},
                 {"id":1e-7,"labels":{"k":"v"}}],"strs":["a","b",null,1,true]})",
    R"({"a":"1","b":2,"n":0,"s":"","t":null,"arr":[],"nums":[],"obj":{},"date":-1.5,
        "ms":"soon","iso":"2024-02-29T23:59:59Z","numtext":"1e5","items":[],"strs":[]})",
    R"({"a":[1,2],"b":{"c":null},"s":"\u0000\u001f\u2028 \"quoted\" \\","arr":"text",
        "obj":[{"x":1},{"x":2}],"date":253402300799,"iso":"2023-13-01T00:00:00Z",
        "numtext":" 7","nums":[0.1,0.2,0.30000000000000004,-0,1.7976931348623157e308]})",
    R"([{"a":1},{"a":2,"b":3},null,"s",4])",
    R"("just text")",
    R"(1.5e-7)",
    R"(null)",
    R"({"nested":{"subaccounts":[{"guid":"s1","subaccounts":[]}],"children":[{"guid":"d1",
        "children":[{"guid":"d2","subaccounts":[{"guid":"s2"}]}]}]}})",
};

// Query shapes combined from atoms, filters and constructions.
std::vector<std::string> generatedQueries() {
  const std::vector<std::string> atoms = {
      ".",
      ".a",
      ".b",
      ".n",
      ".s",
      ".t",
      ".arr",
      ".nums",
      ".obj",
      ".missing",
      ".arr[0]",
      ".arr[-1]",
      ".arr[9]",
      ".arr[]",
      ".obj[]",
      ".arr[]?",
      ".a.b",
      ".obj.y.x",
      ".[0]",
      ".[\"a\"]",
      ".\"a\"",
      ".items[]",
      ".items[].name",
      ".a?",
      ".s[0]?",
      "..",
      ".date",
      ".ms",
      ".iso",
      ".numtext",
      ".big",
      ".strs",
      "1",
      "\"lit\"",
      "null",
      "[]",
      "{}",
      "true",
  };
  const std::vector<std::string> filters = {
      "length",
      "keys",
      "tostring",
      "tonumber",
      "todate",
      "fromdate",
      "join(\",\")",
      "join(\"\")",
      "map(.x)",
      "map(tostring)",
      "select(. != null)",
      "not",
      "type",
      "add",
      "tojson",
      "values",
      "empty",
      "recurse",
      "recurse(.c[]?)",
      ". / 1000 | todate",
      ". + 1",
      ". - 1",
      ". * 2",
      ". / 2",
      ". / 0",
      ". + \"s\"",
      ". + [1]",
      ". + {\"k\":1}",
      ". - [1]",
      ". * {\"z\":{\"w\":1}}",
      "todateiso8601",
      "fromdateiso8601",
      "[.[] | tostring]",
      "map(select(. != null))",
      "keys | length",
      "length > 1",
      ". == 1",
      ". < \"a\"",
      "tostring | length",
  };
  std::vector<std::string> queries;
  for (const std::string& a : atoms) {
    if (a.empty()) continue;
    queries.push_back(a);
    for (const std::string& f : filters) queries.push_back(a + " | " + f);
    queries.push_back(a + " // \"default\"");
    queries.push_back("(" + a + ")?");
    queries.push_back("[" + a + "]");
    queries.push_back("\"<\\(" + a + ")>\"");
    queries.push_back("{k: " + a + "}");
    queries.push_back("if " + a + " then \"yes\" else \"no\" end");
    queries.push_back(a + " and .t");
    queries.push_back(a + " or .n");
  }
  const std::vector<std::string> pairs = {".a", ".b", ".n", ".arr[]", ".nums[]", ".s"};
  for (const std::string& x : pairs) {
    for (const std::string& y : pairs) {
      queries.push_back(x + " == " + y);
      queries.push_back(x + " < " + y);
      queries.push_back(x + " >= " + y);
      queries.push_back(x + " + " + y);
      queries.push_back(x + " // " + y);
      queries.push_back("\"\\(" + x + ")-\\(" + y + ")\"");
      queries.push_back("{(" + x + " | tostring): " + y + "}");
      queries.push_back("[" + x + ", " + y + "]");
      queries.push_back(x + " and " + y);
      queries.push_back("select(" + x + " != null or " + y + ")");
    }
  }
  const char* const more[] = {
      ".items[] | select(.id > 0 and (.name | not | not)) | .name",
      ".items | map(.name // \"none\") | join(\", \")",
      ".items[] | {name, id, kind: (.labels | type)}",
      ".items[] | {\"quoted key\": .id, (.name // \"x\"): 1}",
      "[.items[] | .id] | add",
      ".nested | recurse(.subaccounts[]?, .children[]?) | .guid",
      ".nested | [recurse(.subaccounts[]?, .children[]?)] | length",
      "[..] | length",
      "[.. | numbers?] | length",
      ".arr | if length > 2 then .[0] elif length == 0 then \"empty\" else .[1] end",
      "(.ms / 1000 | todate) + \" UTC\"",
      ".iso | fromdate | todate",
      ".s | length",
      ".obj | keys | join(\"/\")",
      ".obj | to_entries",
      ".a | . as $x | $x",
      "\"\\u00e9\\ud83d\\ude00\\t\\\"\" | length",
      ".a | not and true",
      "[.nums[] | select(. > 1)]",
      "[.nums[] | . * 1]",
      ".nums | map(. + 0.1)",
      "[.arr[]?, .obj[]?] | length",
      "[.items[].c[]?.name]",
      ".items[0] | {id} + {x: .name}",
      "[1, 2] | .[0] + .[1]",
      "1 + 2",
      "\"a\" * 3",
      "{} | .a.b.c",
      ".missing[]?",
      ".s | tojson",
      ".big | tostring",
      ".numtext | tonumber | tostring",
      "[.strs[] | tostring] | join(\"|\")",
      ".strs | join(\"-\")",
      "# a comment\n.a",
      ".a # trailing comment",
  };
  for (const char* q : more) queries.emplace_back(q);
  return queries;
}

// Every query of the sandbox catalogue: row, column, property, wait and text
// template queries, and each table column joined to its rows query as the
// table rendering runs it.
void catalogueQueries(const Value& v, std::set<std::string>& out) {
  const jv j = v.Borrow();
  if (v.Kind() == JV_KIND_ARRAY) {
    const int n = jv_array_length(jv_copy(j));
    for (int i = 0; i < n; ++i) catalogueQueries(Value::Adopt(jv_array_get(jv_copy(j), i)), out);
    return;
  }
  if (v.Kind() != JV_KIND_OBJECT) return;
  std::string rows;
  std::vector<std::string> columns;
  for (int it = jv_object_iter(j); jv_object_iter_valid(j, it); it = jv_object_iter_next(j, it)) {
    const Value key = Value::Adopt(jv_object_iter_key(j, it));
    const Value value = Value::Adopt(jv_object_iter_value(j, it));
    std::string name(StringBytes(key.Borrow()));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value.Kind() == JV_KIND_STRING) {
      const std::string text(StringBytes(value.Borrow()));
      if (name == "rows") rows = text;
      if (name.ends_with("query") || name == "rows") out.insert(text);
      if (name == "text") {
        for (size_t at = text.find("{RESPONSE.BODY"); at != std::string::npos;
             at = text.find("{RESPONSE.BODY", at + 1)) {
          const size_t end = text.find('}', at);
          if (end != std::string::npos && end > at + 14)
            out.insert(text.substr(at + 14, end - at - 14));
        }
      }
    } else if (name == "columns" && value.Kind() == JV_KIND_ARRAY) {
      const int n = jv_array_length(value.Copy());
      for (int i = 0; i < n; ++i) {
        const Value column = Value::Adopt(jv_array_get(value.Copy(), i));
        if (column.Kind() != JV_KIND_OBJECT) continue;
        for (const char* k : {"query", "Query"}) {
          const jv q = jv_object_get(column.Copy(), jv_string(k));
          if (jv_get_kind(q) == JV_KIND_STRING) columns.emplace_back(StringBytes(q));
          jv_free(q);
        }
      }
    }
    catalogueQueries(value, out);
  }
  for (const std::string& c : columns) out.insert(rows + "|" + c);
}

std::vector<std::string> sandboxCatalogueQueries() {
  const char* source = std::getenv("ZORV_SOURCE_DIR");
  EXPECT_NE(source, nullptr);
  if (source == nullptr) return {};
  std::ifstream file(std::string(source) + "/sandbox/seed/catalogue.json");
  std::stringstream text;
  text << file.rdbuf();
  std::set<std::string> queries;
  catalogueQueries(decode(text.str()), queries);
  return {queries.begin(), queries.end()};
}

// Runs every query on every input both natively and with the engine (one
// program with a branch per query) and compares the results byte for byte
// wherever the native side answers.
size_t compareWithEngine(const std::vector<std::string>& queries, std::vector<Value> inputs) {
  // The corpus holds no query that could harm the process: the engine runs
  // in it, which is much faster than a child per evaluation.
  EngineBudget inProcess;
  inProcess.isolated = false;
  const EngineBudget saved = SetEngineBudget(inProcess);
  // Programs of a few hundred branches: the engine's parser cannot nest
  // many more.
  constexpr size_t kChunk = 200;
  std::vector<std::shared_ptr<Program>> engines;
  for (size_t from = 0; from < queries.size(); from += kChunk) {
    std::vector<const std::string*> texts;
    for (size_t i = from; i < std::min(queries.size(), from + kChunk); ++i) {
      texts.push_back(&queries[i]);
    }
    engines.push_back(Program::ForText(ProgramText(texts)));
    if (engines.back() == nullptr) {
      for (const std::string* q : texts) {
        EXPECT_NE(Program::ForText(SingleProgramText(*q)), nullptr) << "does not compile: " << *q;
      }
      SetEngineBudget(saved);
      return 0;
    }
  }
  size_t answered = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    const std::shared_ptr<Program>& engine = engines[i / kChunk];
    const auto native = NativeQuery::Parse(queries[i]);
    if (!native) continue;
    for (size_t k = 0; k < inputs.size(); ++k) {
      std::vector<QueryResult> mine;
      if (!native->Evaluate(inputs[k], 0, mine)) continue;
      ++answered;
      std::vector<QueryResult> theirs;
      engine->Run(static_cast<int>(i % kChunk), inputs[k], 0, theirs);
      EXPECT_EQ(describe(mine), describe(theirs))
          << "query: " << queries[i] << "\ninput " << k << ": "
          << StringBytes(Value::Adopt(jv_dump_string(inputs[k].Copy(), 0)).Borrow());
    }
  }
  SetEngineBudget(saved);
  return answered;
}

std::vector<Value> corpusInputs() {
  std::vector<Value> inputs;
  for (const char* text : kInputs) inputs.push_back(decode(text));
  return inputs;
}

TEST(NativeQueryTest, GeneratedCorpusEqualsTheEngine) {
  const size_t answered = compareWithEngine(generatedQueries(), corpusInputs());
  EXPECT_GT(answered, 1000u);  // the corpus exercises the native side, not only the engine
}

// The engine's date functions, which some C runtimes lack (strptime,
// timegm) or limit (gmtime before 1970 or after the year 3000): every
// system answers as the GNU C library does, the forms the native side
// leaves to the engine included.
TEST(NativeQueryTest, TheEnginesDatesAreTheSameOnEverySystem) {
  struct Case {
    const char* query;
    const char* answer;  // the results as JSON, or the engine's error
  } cases[] = {
      {R"("2023-11-14T22:13:20Z" | fromdate)", "1700000000"},
      {R"("2024-02-29T23:59:59Z" | fromdateiso8601)", "1709251199"},
      {R"("9999-12-31T23:59:59Z" | fromdate)", "253402300799"},
      {R"("2023-13-01T00:00:00Z" | fromdate)",
       R"(error: date "2023-13-01T00:00:00Z" does not match format "%Y-%m-%dT%H:%M:%SZ")"},
      {"253402300799 | todate", R"("9999-12-31T23:59:59Z")"},
      {"32535216000 | todateiso8601", R"("3001-01-01T00:00:00Z")"},
      {"-1 | todate", R"("1969-12-31T23:59:59Z")"},
      {"253402300799 | gmtime", "[9999,11,31,23,59,59,5,364]"},
      {R"(253402300799 | strftime("%A, %B %d, %Y"))", R"("Friday, December 31, 9999")"},
      {R"("2023-11-14T22:13:20Z" | strptime("%Y-%m-%dT%H:%M:%SZ"))", "[2023,10,14,22,13,20,2,317]"},
      {R"("14/11/2023 22:13" | strptime("%d/%m/%Y %H:%M"))", "[2023,10,14,22,13,0,2,317]"},
      {R"("14/11/2023 22:13" | strptime("%d/%m/%Y %H:%M") | mktime)", "1699999980"},
      {R"("Tue, 14 Nov 2023 22:13:20 GMT" | strptime("%a, %d %b %Y %T %Z") | mktime)",
       "1700000000"},
      // No date read: the weekday and day of the year stay unknown.
      {R"("10:20 pm" | strptime("%I:%M %p"))", "[1900,0,0,22,20,0,8,367]"},
      // The month and day from the day of the year.
      {R"("2023 318" | strptime("%Y %j") | todate)", R"("2023-11-14T00:00:00Z")"},
      // Fields out of range carry over.
      {"[2024,1,30,0,0,0,0,0] | mktime", "1709251200"},
      {"1700000000.5 | gmtime | mktime", "1700000000"},
      {"[253402300799, 0, -86400, 951782400, 1700000000] | map(todate | fromdate)",
       "[253402300799,0,-86400,951782400,1700000000]"},
      {"now | floor | . as $t | todate | fromdate == $t", "true"},
  };
  EngineBudget inProcess;
  inProcess.isolated = false;
  const EngineBudget saved = SetEngineBudget(inProcess);
  for (const Case& c : cases) {
    const std::shared_ptr<Program> program = Program::ForText(SingleProgramText(c.query));
    ASSERT_NE(program, nullptr) << c.query;
    std::vector<QueryResult> results;
    program->Run(0, Value(), 0, results);
    std::string answer;
    for (const QueryResult& r : results) {
      if (!answer.empty()) answer += "\n";
      answer +=
          r.failed
              ? "error: " + r.error
              : std::string(StringBytes(Value::Adopt(jv_dump_string(r.value.Copy(), 0)).Borrow()));
    }
    EXPECT_EQ(answer, c.answer) << c.query;
  }
  SetEngineBudget(saved);
}

TEST(NativeQueryTest, SandboxCatalogueQueriesAreNativeAndEqualTheEngine) {
  const std::vector<std::string> queries = sandboxCatalogueQueries();
  ASSERT_FALSE(queries.empty());
  for (const std::string& q : queries) {
    EXPECT_TRUE(SimplePath::Parse(q) || NativeQuery::Parse(q)) << q;
  }
  std::vector<Value> inputs = corpusInputs();
  inputs.push_back(decode(R"({"createdDate":1700000000000,"modifiedDate":0,"renewalDate":null,
      "state":"OK","directoryFeatures":["DEFAULT","ENTITLEMENTS"],"roles":[1,2],"users":{},
      "parentGUID":null,"subdomain":"sub","error":{"message":"bad"},
      "subaccounts":[{"guid":"s1"}],"children":[{"guid":"d1","subaccounts":[{"guid":"s2"}]}],
      "value":[{"name":"a"}],"regions":[{"region":"eu10"}]})"));
  compareWithEngine(queries, inputs);
}

TEST(NativeQueryTest, ResultsFromTheIsolatedEngineAreExactlyTheEngines) {
  const std::vector<std::string> queries = {
      ".",
      "[nan, infinite, -infinite, 5e-324, -0, 1e300 * 1e10]",
      ".items[] | {z: .id, a: .name, m: {q: 1, b: [null, true, false]}}",
      ".s, .obj, error(\"stop\"), 1",
      ".[\"a\"] | tostring | ascii_downcase",
  };
  std::vector<const std::string*> texts;
  for (const std::string& q : queries) texts.push_back(&q);
  const std::shared_ptr<Program> engine = Program::ForText(ProgramText(texts));
  ASSERT_NE(engine, nullptr);
  const std::vector<Value> inputs = corpusInputs();
  for (size_t i = 0; i < queries.size(); ++i) {
    for (const Value& input : inputs) {
      std::vector<QueryResult> isolated;
      engine->Run(static_cast<int>(i), input, 0, isolated);
      EngineBudget inProcess;
      inProcess.isolated = false;
      const EngineBudget saved = SetEngineBudget(inProcess);
      std::vector<QueryResult> direct;
      engine->Run(static_cast<int>(i), input, 0, direct);
      SetEngineBudget(saved);
      EXPECT_EQ(describe(isolated), describe(direct)) << queries[i];
    }
  }
}

TEST(NativeQueryTest, RefusesWhatItDoesNotReadAsTheEngineDoes) {
  const char* const refused[] = {
      ".a = 1",
      ".a |= 1",
      "$__loc__",
      ". as $x | $x",
      "reduce .[] as $x (0; . + $x)",
      "def f: .; f",
      "@base64",
      ".a % 2",
      "-.a",
      "if . then 1 end",
      "{a: 1 + 2}",
      ".[1:2]",
      ".a.[0]",
      "1 / 0",
      "\"\\q\"",
      ".a == .b == .c",
      "input",
      "env",
      "debug",
      "\"unterminated",
      "(.a",
      ".a)",
      "label $f | 1",
      "try .a catch 1",
      "range(10)",
      "first(.[])",
      ".a::b",
      "",
      "1e",
      "x::y",
      ".[.a]",
  };
  for (const char* q : refused) EXPECT_FALSE(NativeQuery::Parse(q)) << q;
}

TEST(NativeQueryTest, GivesUpWhereTheEngineWouldFail) {
  const Value body = decode(R"({"a":"text","b":true,"n":1,"nums":[1]})");
  const char* const failing[] = {
      ".a[]",      ".b | length",      ".a.x",   ".n / 0",          ".a + 1",
      ".b | keys", ".a | join(\",\")", "[.a[]]", ".nums | join(1)", ".n | \"s\" * 2",
  };
  for (const char* q : failing) {
    const auto native = NativeQuery::Parse(q);
    ASSERT_TRUE(native) << q;
    std::vector<QueryResult> out;
    EXPECT_FALSE(native->Evaluate(body, 0, out)) << q;
    EXPECT_TRUE(out.empty()) << q;
  }
}

}  // namespace
}  // namespace zorv::format::jsonutil
