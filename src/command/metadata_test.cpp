#include "command/metadata.h"

#include <gtest/gtest.h>

#include "command/load.h"

namespace zorv::command {
namespace {

Metadata catalogue() {
  auto m = LoadMetadata(PaddedText(R"({"groups": {
    "accounts": {"aliases": ["acc"], "objectTypes": {
      "subaccount": {"aliases": ["sa"], "actions": {"list": {"index": 1}, "get": {"index": 2}}},
      "": {"actions": {"list": {"index": 3}}}}},
    "security": {"aliases": ["sec", "acc"], "objectTypes": {
      "role": {"aliases": ["subaccount"], "actions": {"list": {"index": 4}}}}},
    "": {"objectTypes": {"user": {"actions": {"list": {"index": 5}}}}}}})"));
  EXPECT_TRUE(m.ok());
  return m.ok() ? *m : Metadata{};
}

TEST(MetadataTest, FindCommandByNamesAndAliases) {
  const Metadata m = catalogue();
  const struct {
    const char* action;
    const char* typed;
    int index;  // 0: not found
    const char* qualifiedType;
  } cases[] = {
      {"list", "accounts/subaccount", 1, "accounts/subaccount"},
      {"get", "acc/sa", 2, "accounts/subaccount"},
      {"list", "acc/subaccount", 1, "accounts/subaccount"},  // names win over aliases
      {"list", "sec/subaccount", 4, "security/role"},
      {"list", "accounts", 3, "accounts/"},  // no slash: the object type with the empty name
      {"list", "/user", 5, "user"},
      {"delete", "acc/sa", 0, "acc/sa"},
      {"list", "accounts/role", 0, "accounts/role"},
      {"list", "nothing/subaccount", 0, "nothing/subaccount"},
      {"List", "accounts/subaccount", 0, "accounts/subaccount"},  // names are exact
      {"list", "Accounts/subaccount", 0, "Accounts/subaccount"},
  };
  for (const auto& c : cases) {
    const CommandLookup found = m.FindCommand(c.action, c.typed);
    EXPECT_EQ(found.found, c.index != 0) << c.action << " " << c.typed;
    EXPECT_EQ(found.qualifiedType, c.qualifiedType) << c.action << " " << c.typed;
    EXPECT_FALSE(found.error.has_value());
    if (found.found) {
      EXPECT_EQ(found.definition->Index, c.index) << c.action << " " << c.typed;
    }
  }
}

TEST(MetadataTest, QualifiedTypeSplitsAtTheFirstSlash) {
  EXPECT_EQ(SplitQualifiedType("a/b/c"), (std::pair<std::string, std::string>{"a", "b/c"}));
  EXPECT_EQ(SplitQualifiedType("a"), (std::pair<std::string, std::string>{"a", ""}));
  EXPECT_EQ(SplitQualifiedType("/b"), (std::pair<std::string, std::string>{"", "b"}));
  EXPECT_EQ(JoinQualifiedType("a", "b"), "a/b");
  EXPECT_EQ(JoinQualifiedType("", "b"), "b");
  EXPECT_EQ(JoinQualifiedType("a", ""), "a/");
}

Definition mappings() {
  auto d = DecodeDefinition(PaddedText(R"({"responseMappings": [
    {"case": [{"parameterSet": {"name": "json"}}], "response": [{"statusCodes": [200],
      "category": "first"}]},
    {"case": [{"parameterSet": {"name": "wide"}}, {"parameterSet": {"name": "json"}}],
      "response": [{"statusCodes": [200], "category": "second"}]},
    {"case": [], "response": [
      {"statusCodes": [200, 201], "category": "", "renderings": [{"format": "table"}]},
      {"statusCodes": [201, 400], "category": "failed"}]},
    {"case": [], "response": [{"statusCodes": [200], "category": "never"}]}]})"));
  EXPECT_TRUE(d.ok());
  return d.ok() ? *d : Definition{};
}

TEST(MetadataTest, ResponseMappingCaseByFirstConditionElseDefault) {
  const Definition d = mappings();
  const struct {
    std::vector<std::string> set;
    const char* category;
  } cases[] = {
      {{"json"}, "first"},
      {{"wide", "json"}, "first"},
      {{"wide"}, "second"},  // the second condition of that case is not looked at
      {{}, ""},
      {{"other"}, ""},
  };
  for (const auto& c : cases) {
    const ConditionHolds holds = [&](const Condition& condition) {
      const auto* p = condition.ParameterSet();
      return p && std::find(c.set.begin(), c.set.end(), p->Name) != c.set.end();
    };
    EXPECT_EQ(d.ResponseMappingCaseFor(holds).EntryFor(200).Category, c.category);
  }
}

TEST(MetadataTest, EntryForResultCode) {
  const Definition d = mappings();
  const ResponseMappingCase& defaultCase = d.ResponseMappings.at(2);
  EXPECT_EQ(defaultCase.EntryFor(200).Renderings.size(), 1u);
  EXPECT_EQ(defaultCase.EntryFor(201).Category, "");  // the first entry that lists it
  EXPECT_EQ(defaultCase.EntryFor(400).Category, "failed");
  const ResponseMappingEntry& unlisted = defaultCase.EntryFor(404);
  EXPECT_EQ(unlisted.Category, "error");
  EXPECT_EQ(unlisted.Kind, CategoryKind::Error);
  EXPECT_TRUE(unlisted.Renderings.empty());
  EXPECT_TRUE(unlisted.StatusCodes.empty());
}

TEST(MetadataDeathTest, DefinitionWithoutDefaultCaseAborts) {
  Definition d = mappings();
  d.ResponseMappings.resize(2);
  EXPECT_DEATH(d.ResponseMappingCaseFor([](const Condition&) { return false; }),
               "missing default response mapping case");
}

TEST(MetadataTest, DefinitionWithoutCasesTakesEveryAnswerAsUnlisted) {
  const Definition d;
  const ResponseMappingEntry& entry =
      d.ResponseMappingCaseFor([](const Condition&) { return false; }).EntryFor(200);
  EXPECT_EQ(entry.Category, "error");
  EXPECT_EQ(entry.Kind, CategoryKind::Error);
  EXPECT_TRUE(entry.Renderings.empty());
}

TEST(MetadataTest, UserInputRequiredForMandatoryWithoutDefault) {
  const struct {
    const char* optionality;
    std::optional<std::string> defaultValue;
    bool required;
  } cases[] = {
      {"mandatory", std::nullopt, true},  {"mandatory", "", false},
      {"optional", std::nullopt, false},  {"constrained", std::nullopt, false},
      {"Mandatory", std::nullopt, false},
  };
  for (const auto& c : cases) {
    Parameter p;
    p.Optionality = c.optionality;
    p.DefaultValue = c.defaultValue;
    EXPECT_EQ(IsUserInputRequired(p), c.required) << c.optionality;
  }
}

}  // namespace
}  // namespace zorv::command
