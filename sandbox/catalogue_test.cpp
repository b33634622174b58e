// Checks of the shipped catalogue: the document rules the client relies on,
// queries that compile, a handler for every command, and the features the
// documentation promises that the catalogue exercises.
#include <gtest/gtest.h>

extern "C" {
#include <jq.h>
}

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "seed.h"

namespace zorv::sandbox {
namespace {

struct CommandDef {
  std::string name;  // "ACTION GROUP/OBJECT"
  std::string qualifiedType;
  std::string action;
  const json::Value* def;
};

const json::Value& catalogue() {
  static const json::Value doc = [] {
    auto parsed = json::Parse(ShippedCatalogue());
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? parsed.value() : json::Value();
  }();
  return doc;
}

std::vector<CommandDef> commands() {
  std::vector<CommandDef> out;
  for (const auto& [group, g] : catalogue().Find("groups")->Members()) {
    for (const auto& [object, o] : g.Find("objectTypes")->Members()) {
      for (const auto& [action, def] : o.Find("actions")->Members()) {
        out.push_back({action + " " + group + "/" + object, group + "/" + object, action, &def});
      }
    }
  }
  return out;
}

// The texts inside brace groups that hold no further braces.
std::vector<std::string> braceGroups(const std::string& text) {
  std::vector<std::string> out;
  size_t open = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') open = i;
    if (text[i] == '}' && open != std::string::npos) {
      out.push_back(text.substr(open + 1, i - open - 1));
      open = std::string::npos;
    }
  }
  return out;
}

const json::Value kNothing;
const json::Value& member(const json::Value& v, const char* key) {
  const json::Value* m = v.Find(key);
  return m == nullptr ? kNothing : *m;
}

// Calls `visit` for every parameter name a condition tree refers to.
void conditionNames(const json::Value& c, const std::function<void(const std::string&)>& visit) {
  for (const char* leaf : {"parameterSet", "parameterEquals"}) {
    if (c.Find(leaf) != nullptr) visit(member(member(c, leaf), "name").AsString());
  }
  for (const char* many : {"oneOf", "atMostOneOf"}) {
    for (const auto& sub : member(member(c, many), "subConditions").Items())
      conditionNames(sub, visit);
  }
  if (c.Find("not") != nullptr) conditionNames(member(member(c, "not"), "subCondition"), visit);
  for (const char* pair : {"and", "or"}) {
    if (c.Find(pair) == nullptr) continue;
    conditionNames(member(member(c, pair), "lhs"), visit);
    conditionNames(member(member(c, pair), "rhs"), visit);
  }
}

std::vector<std::string> problemsOf(const CommandDef& cmd, const std::set<std::string>& all) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& p) { problems.push_back(cmd.name + ": " + p); };
  const json::Value& params = member(*cmd.def, "parameters");
  std::set<int64_t> indices;
  std::set<std::string> keys;
  int positional = 0, keyless = 0;
  for (const auto& [name, p] : params.Members()) {
    indices.insert(static_cast<int64_t>(member(p, "index").AsNumber()));
    positional += member(p, "positional").AsBool() ? 1 : 0;
    if (p.Find("keys") == nullptr) ++keyless;
    for (const auto& k : member(p, "keys").Items()) {
      if (!keys.insert(k.AsString()).second) problem("key " + k.AsString() + " used twice");
    }
  }
  if (indices.size() != params.Members().size() ||
      (!indices.empty() && *indices.rbegin() != static_cast<int64_t>(indices.size()) - 1)) {
    problem("parameter indices are not 0 to n-1");
  }
  if (positional > 1) problem("more than one positional parameter");
  if (keyless > 1) problem("more than one parameter without keys");
  auto known = [&](const std::string& n) {
    if (params.Find(n) == nullptr) problem("unknown parameter " + n);
  };
  auto checkText = [&](const std::string& text) {
    for (const auto& group : braceGroups(text)) known(group.substr(group[0] == '&' ? 1 : 0));
  };
  for (const char* list : {"optionalityConstraints", "valueConstraints"}) {
    for (const auto& c : member(*cmd.def, list).Items()) {
      conditionNames(member(c, "condition"), known);
      checkText(member(c, "ifViolatedPrint").AsString());
    }
  }
  for (const auto& [name, p] : params.Members())
    checkText(member(member(p, "prompt"), "message").AsString());
  for (const auto& n : member(*cmd.def, "ParameterPriorities").Items()) known(n.AsString());
  const auto& cases = member(*cmd.def, "responseMappings").Items();
  if (cases.empty() || !member(cases.back(), "case").Items().empty()) {
    problem("the last response mapping case is not the default case");
  }
  for (const auto& c : cases) {
    for (const auto& cond : member(c, "case").Items()) conditionNames(cond, known);
    for (const auto& e : member(c, "response").Items()) {
      if (member(e, "statusCodes").Items().empty())
        problem("a response entry without status codes");
    }
  }
  const std::string wait = member(member(*cmd.def, "waitConfiguration"), "command").AsString();
  if (!wait.empty()) {
    // The action and the qualified type, the first two words of the template.
    const std::string polled = wait.substr(0, wait.find(' ', wait.find(' ') + 1));
    if (all.count(polled) == 0) problem("the wait command " + polled + " does not exist");
  }
  return problems;
}

TEST(ShippedCatalogue, DefinitionsFollowTheDocumentRules) {
  std::set<std::string> names;
  for (const auto& c : commands()) names.insert(c.name);
  std::string report;
  for (const auto& c : commands()) {
    for (const auto& p : problemsOf(c, names)) report += p + "\n";
  }
  EXPECT_EQ(report, "");
}

void collectQueries(const json::Value& rendering, std::vector<std::string>& out) {
  if (rendering.Find("rows") != nullptr) out.push_back(member(rendering, "rows").AsString());
  for (const char* list : {"columns", "properties"}) {
    for (const auto& lq : member(rendering, list).Items()) {
      const std::string rows = member(rendering, "rows").AsString();
      const std::string q = member(lq, "query").AsString();
      out.push_back(rows.empty() ? q : rows + " | " + q);
    }
  }
  for (const auto& group : braceGroups(member(rendering, "text").AsString())) {
    if (group.rfind("RESPONSE.BODY", 0) == 0 && group.size() > 13) out.push_back(group.substr(13));
  }
}

TEST(ShippedCatalogue, QueriesCompile) {
  std::vector<std::string> queries;
  for (const auto& c : commands()) {
    for (const auto& mapping : member(*c.def, "responseMappings").Items()) {
      for (const auto& entry : member(mapping, "response").Items()) {
        for (const auto& r : member(entry, "renderings").Items()) collectQueries(r, queries);
      }
    }
    const json::Value& wait = member(*c.def, "waitConfiguration");
    for (const char* q : {"okBooleanQuery", "errorBooleanQuery"}) {
      if (!member(wait, q).AsString().empty()) queries.push_back(member(wait, q).AsString());
    }
  }
  ASSERT_FALSE(queries.empty());
  jq_state* jq = jq_init();
  jq_set_error_cb(
      jq, [](void*, jv msg) { jv_free(msg); }, nullptr);
  std::string broken;
  for (const auto& q : std::set<std::string>(queries.begin(), queries.end())) {
    if (!jq_compile(jq, q.c_str())) broken += q + "\n";
  }
  jq_teardown(&jq);
  EXPECT_EQ(broken, "");
}

TEST(ShippedCatalogue, EveryRunnableCommandIsCarriedOut) {
  const CommandRegistry registry = BuiltInCommands();
  for (const auto& c : commands()) {
    const std::string mode = member(member(*c.def, "compatibility"), "mode").AsString();
    if (mode == "not-supported") continue;  // no client sends it
    EXPECT_NE(registry.Find(c.qualifiedType, c.action), nullptr) << c.name;
  }
}

// What the catalogue is documented to exercise, so that tests of the client can rely on it.
std::set<std::string> featuresOf(const CommandDef& c) {
  std::set<std::string> f;
  const json::Value& d = *c.def;
  f.insert("mode:" + member(member(d, "compatibility"), "mode").AsString());
  if (member(member(d, "help"), "experimental").AsBool()) f.insert("experimental");
  if (member(member(d, "help"), "hidden").AsBool()) f.insert("hidden");
  if (!member(member(d, "waitConfiguration"), "command").AsString().empty()) f.insert("wait");
  if (!member(d, "ParameterPriorities").Items().empty()) f.insert("priorities");
  if (!member(d, "valueConstraints").Items().empty()) f.insert("valueConstraint");
  for (const auto& [name, p] : member(d, "parameters").Members()) {
    f.insert("type:" + member(p, "type").AsString());
    f.insert("mode:" + member(p, "argumentMode").AsString());
    const std::string ctx = member(p, "contextValue").AsString();
    f.insert("context:" + (ctx.rfind("{setting.", 0) == 0 ? std::string("setting") : ctx));
    if (member(p, "positional").AsBool())
      f.insert(p.Find("keys") ? "positional" : "positionalKeyless");
    if (p.Find("prompt") != nullptr) f.insert("prompt:" + member(p, "type").AsString());
  }
  for (const auto& mapping : member(d, "responseMappings").Items()) {
    if (!member(mapping, "case").Items().empty()) f.insert("conditionalCase");
    for (const auto& e : member(mapping, "response").Items()) {
      f.insert("category:" + member(e, "category").AsString());
      for (const auto& r : member(e, "renderings").Items()) {
        f.insert("rendering:" + member(r, "format").AsString());
        if (member(r, "text").AsString().find("{RESPONSE.BODY.") != std::string::npos) {
          f.insert("bodyPlaceholder");
        }
      }
    }
  }
  return f;
}

TEST(ShippedCatalogue, ExercisesTheDocumentedFeatures) {
  std::map<std::string, int> seen;
  for (const auto& c : commands()) {
    for (const auto& f : featuresOf(c)) ++seen[f];
  }
  for (const char* once :
       {"mode:compatible", "mode:not-supported", "mode:discontinued", "experimental", "hidden"}) {
    EXPECT_EQ(seen[once], 1) << once;
  }
  for (const char* some : {"type:boolean",
                           "type:json",
                           "type:binary",
                           "mode:file",
                           "mode:filePreferred",
                           "context:{globalAccount}",
                           "context:{directory}",
                           "context:{subaccount}",
                           "context:setting",
                           "positional",
                           "positionalKeyless",
                           "prompt:boolean",
                           "valueConstraint",
                           "priorities",
                           "wait",
                           "conditionalCase",
                           "category:error",
                           "category:failed",
                           "rendering:text",
                           "rendering:table",
                           "rendering:object",
                           "rendering:raw",
                           "bodyPlaceholder"}) {
    EXPECT_GT(seen[some], 0) << some;
  }
  const json::Value& groups = *catalogue().Find("groups");
  EXPECT_FALSE(member(member(groups, "accounts"), "aliases").Items().empty());
  EXPECT_FALSE(
      member(member(member(member(groups, "accounts"), "objectTypes"), "subaccount"), "aliases")
          .Items()
          .empty());
}

}  // namespace
}  // namespace zorv::sandbox
