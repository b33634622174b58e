#include "command/load.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "command/encode.h"

namespace zorv::command {
namespace {

// A catalogue with one command accounts/subaccount list whose definition is
// the given JSON object.
std::string catalogueWith(const std::string& definition) {
  return R"({"groups":{"accounts":{"objectTypes":{"subaccount":{"actions":{"list":)" + definition +
         "}}}}}}";
}

// A catalogue read as the login reads a served one: lazily, then every
// definition decoded for writing it (a definition that does not decode
// gives its error with the place in the document).
usererr::Result<Metadata> decodeWhole(const std::string& text) {
  auto lazy = LoadMetadata(PaddedText(text));
  if (!lazy.ok()) return lazy.error();
  auto written = EncodeServedMetadata(*lazy, 0);
  if (!written.ok()) return written.error();
  return lazy;
}

// Decodes the definition on its own and within a catalogue read lazily;
// both must agree.
Definition definitionOf(const std::string& definition) {
  const std::string text = catalogueWith(definition);
  auto alone = DecodeDefinition(PaddedText(definition));
  EXPECT_TRUE(alone.ok()) << (alone.ok() ? "" : alone.error().Cause()->Message());
  auto lazy = LoadMetadata(PaddedText(text));
  EXPECT_TRUE(lazy.ok()) << (lazy.ok() ? "" : lazy.error().Cause()->Message());
  if (!alone.ok() || !lazy.ok()) return {};
  auto found = lazy->FindCommand("list", "accounts/subaccount");
  EXPECT_TRUE(found.found);
  if (!found.found) return {};
  EXPECT_EQ(*alone, *found.definition);
  return *found.definition;
}

TEST(DecodeTest, KeysIgnoreLetterCaseAndUnknownKeysAreIgnored) {
  const std::string text = R"({
    "ETAG": "e1", "serverversion": "2.0", "unknown": {"deep": [1, {"x": null}]},
    "Groups": {"accounts": {
      "SUMMARY": "Accounts", "aliases": ["acc"], "extra": true,
      "objecttypes": {"subaccount": {"Aliases": ["sa"], "ACTIONS": {"list": {
        "INDEX": 3, "help": {"Summary": "List them", "HIDDEN": true, "more": 1},
        "parameterPriorities": ["b"], "ParameterPriorities": ["a", "b"],
        "parameters": {"a": {"KEYS": ["--a"], "help": {"valuesymbol": "ID"}}}
      }}}}}}})";
  auto m = decodeWhole(text);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->ETag, "e1");
  EXPECT_EQ(m->ServerVersion, "2.0");
  const Group& group = m->Groups.at("accounts");
  EXPECT_EQ(group.Summary, "Accounts");
  EXPECT_EQ(group.Aliases, std::vector<std::string>{"acc"});
  const ObjectType& type = group.ObjectTypes.at("subaccount");
  EXPECT_EQ(type.Aliases, std::vector<std::string>{"sa"});
  const Definition& d = **type.Commands.at("list").Get();
  EXPECT_EQ(d.Index, 3);
  EXPECT_EQ(d.Help.Summary, "List them");
  EXPECT_TRUE(d.Help.Hidden);
  EXPECT_EQ(d.ParameterPriorities, (std::vector<std::string>{"a", "b"}));  // the last one wins
  EXPECT_EQ(d.Parameters.at("a").Keys, std::vector<std::string>{"--a"});
  EXPECT_EQ(d.Parameters.at("a").Help.ValueSymbol, "ID");

  auto lazy = LoadMetadata(PaddedText(text));
  ASSERT_TRUE(lazy.ok());
  EXPECT_EQ(*lazy, *m);
}

TEST(DecodeTest, KeysWrittenWithEscapesAreReadAsTheirText) {
  // Keys are mostly read in place; one with an escape is read unescaped, at
  // every level and in unknown values alike, and a bad escape is refused.
  const std::string text = R"({"\u0047roups": {"acc\u006funts": {"summ\u0061ry": "A",
    "objectTypes": {"s\"a": {"actions": {"li\u0073t": {"\u0069ndex": 3,
      "unknown": {"d\u0065ep": [1]}, "help": {"s\u0075mmary": "L"},
      "parameters": {"a\\b": {"keys": ["--a"]}}}}}}}}})";
  auto m = decodeWhole(text);
  ASSERT_TRUE(m.ok()) << m.error().Cause()->Message();
  const Group& group = m->Groups.at("accounts");
  EXPECT_EQ(group.Summary, "A");
  const Command& list = group.ObjectTypes.at("s\"a").Commands.at("list");
  EXPECT_EQ(list.Index(), 3);
  EXPECT_EQ(list.Summary(), "L");
  const Definition& d = **list.Get();
  EXPECT_EQ(d.Index, 3);
  EXPECT_EQ(d.Parameters.at("a\\b").Keys, std::vector<std::string>{"--a"});
  auto lazy = LoadMetadata(PaddedText(text));
  ASSERT_TRUE(lazy.ok());
  EXPECT_EQ(*lazy, *m);
  EXPECT_FALSE(decodeWhole(R"({"groups": {}, "unknown": {"\q": 1}})").ok());
  EXPECT_FALSE(DecodeDefinition(PaddedText(R"({"help": {"\q": 1}})")).ok());
}

TEST(DecodeTest, ParameterDefaultsApplyOnlyToMissingKeys) {
  const Definition d = definitionOf(R"({"parameters": {
    "missing": {},
    "nulls": {"keys": null, "type": null, "argumentMode": null, "optionality": null,
              "defaultValue": null, "keyOnlyValue": null, "prompt": null, "help": null,
              "index": null, "positional": null},
    "given": {"keys": ["--given", "-g"], "type": "boolean", "argumentMode": "file",
              "optionality": "optional", "defaultValue": "", "keyOnlyValue": "true",
              "prompt": {"message": "Value for {given}"}, "contextValue": "{subaccount}",
              "useForAuthorization": true, "positional": true, "index": 2,
              "help": {"hidden": true, "description": ["one", "two"]}}}})");
  const Parameter& missing = d.Parameters.at("missing");
  EXPECT_EQ(missing, Parameter{});
  EXPECT_EQ(missing.Keys, (std::vector<std::string>{"--", "-"}));
  EXPECT_EQ(missing.Type, "string");
  EXPECT_EQ(missing.ArgumentMode, "direct");
  EXPECT_EQ(missing.Optionality, "mandatory");

  Parameter cleared;
  cleared.Keys.clear();  // an explicit null clears a list, texts keep their defaults
  EXPECT_EQ(d.Parameters.at("nulls"), cleared);

  const Parameter& given = d.Parameters.at("given");
  EXPECT_EQ(given.Keys, (std::vector<std::string>{"--given", "-g"}));
  EXPECT_EQ(given.Type, "boolean");
  EXPECT_EQ(given.ArgumentMode, "file");
  EXPECT_EQ(given.Optionality, "optional");
  EXPECT_EQ(given.DefaultValue, "");
  EXPECT_EQ(given.KeyOnlyValue, "true");
  ASSERT_TRUE(given.Prompt.has_value());
  EXPECT_EQ(given.Prompt->Message, "Value for {given}");
  EXPECT_EQ(given.ContextValue, "{subaccount}");
  EXPECT_TRUE(given.UseForAuthorization);
  EXPECT_TRUE(given.Positional);
  EXPECT_EQ(given.Index, 2);
  EXPECT_TRUE(given.Help.Hidden);
  EXPECT_EQ(given.Help.Description, (std::vector<std::string>{"one", "two"}));
}

TEST(DecodeTest, ConditionNodeKeepsTheFirstKindInKeyOrder) {
  const struct {
    const char* node;
    Condition expected;
  } cases[] = {
      {R"({"atMostOneOf": {"subConditions": [{"parameterSet": {"name": "c"}}]},
           "or": {"lhs": {"parameterSet": {"name": "a"}}},
           "parameterSet": {"name": "x"}})",
       MakeParameterSet("x")},
      {R"({"parameterSet": null, "Not": {"subCondition": {"parameterEquals":
           {"name": "a", "value": "1"}}}, "and": {}})",
       MakeNot(MakeParameterEquals("a", "1"))},
      {R"({"OR": {"LHS": {"parameterSet": {"name": "a"}}, "rhs": null}})",
       Condition{OrCondition{std::make_shared<const Condition>(MakeParameterSet("a")), nullptr}}},
      {R"({"oneOf": {"subConditions": [{"parameterSet": {"name": "a"}}, {}]}})",
       MakeOneOf({MakeParameterSet("a"), Condition{}})},
      {R"({"unknown": 1})", Condition{}},
  };
  for (const auto& c : cases) {
    const Definition d = definitionOf(std::string(R"({"valueConstraints": [{"condition": )") +
                                      c.node + R"(, "ifViolatedPrint": "m"}]})");
    ASSERT_EQ(d.ValueConstraints.size(), 1u) << c.node;
    EXPECT_EQ(d.ValueConstraints[0].Condition, c.expected) << c.node;
    EXPECT_EQ(d.ValueConstraints[0].IfViolatedPrint, "m");
  }
}

TEST(DecodeTest, NullClearsListsAndDictionariesAndKeepsRecords) {
  const Definition d = definitionOf(R"({"parameters": null, "optionalityConstraints": null,
    "help": null, "compatibility": {"mode": "compatible", "message": null},
    "responseMappings": [{"case": null, "response": [{"statusCodes": [200, null],
      "category": null, "renderings": [null, {"format": "table", "columns": null}]}]}]})");
  EXPECT_TRUE(d.Parameters.empty());
  EXPECT_TRUE(d.OptionalityConstraints.empty());
  EXPECT_EQ(d.Help, Help{});
  EXPECT_EQ(d.Compatibility.Mode, "compatible");
  ASSERT_EQ(d.ResponseMappings.size(), 1u);
  const ResponseMappingEntry& entry = d.ResponseMappings[0].Response.at(0);
  EXPECT_EQ(entry.StatusCodes, (std::vector<int>{200, 0}));
  ASSERT_EQ(entry.Renderings.size(), 2u);
  EXPECT_EQ(entry.Renderings[0], Rendering{});
  EXPECT_EQ(entry.Renderings[1].Format, "table");
}

// Categories and compatibility modes are matched exactly; every other text
// is kept as written and counts as a success or as no restriction.
TEST(DecodeTest, CategoriesAndCompatibilityModesAreDecodedBesideTheirText) {
  const struct {
    const char* text;
    CategoryKind category;
    CompatibilityKind mode;
  } cases[] = {
      {"", CategoryKind::Success, CompatibilityKind::Unrestricted},
      {"error", CategoryKind::Error, CompatibilityKind::Unrestricted},
      {"failed", CategoryKind::Failed, CompatibilityKind::Unrestricted},
      {"warning", CategoryKind::Success, CompatibilityKind::Unrestricted},
      {"Error", CategoryKind::Success, CompatibilityKind::Unrestricted},
      {"compatible", CategoryKind::Success, CompatibilityKind::Compatible},
      {"not-supported", CategoryKind::Success, CompatibilityKind::NotSupported},
      {"not supported", CategoryKind::Success, CompatibilityKind::Unrestricted},
      {"discontinued", CategoryKind::Success, CompatibilityKind::Discontinued},
      {"Discontinued", CategoryKind::Success, CompatibilityKind::Unrestricted},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const std::string definition = R"({"compatibility": {"mode": ")" + text +
                                   R"("}, "responseMappings": [{"response": [{"category": ")" +
                                   text + R"("}]}]})";
    const Definition d = definitionOf(definition);
    EXPECT_EQ(d.Compatibility.Mode, text);
    EXPECT_EQ(d.Compatibility.Kind, c.mode) << text;
    const ResponseMappingEntry& entry = d.ResponseMappings.at(0).Response.at(0);
    EXPECT_EQ(entry.Category, text);
    EXPECT_EQ(entry.Kind, c.category) << text;
    // A catalogue read lazily knows the mode before the definition is decoded.
    auto lazy = LoadMetadata(PaddedText(catalogueWith(definition)));
    ASSERT_TRUE(lazy.ok());
    const Command& command =
        lazy->Groups.at("accounts").ObjectTypes.at("subaccount").Commands.at("list");
    EXPECT_TRUE(command.DocumentText().has_value());
    EXPECT_EQ(command.Compatibility(), c.mode) << text;
    EXPECT_EQ(command.CompatibilityMode(), text);
  }
}

TEST(DecodeTest, BadDocumentsGiveTheUnmarshalError) {
  const std::string list = "/groups/accounts/objectTypes/subaccount/actions/list";
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string deepCondition = "{}";
  for (int i = 0; i < 2000; ++i)
    deepCondition = R"({"not": {"subCondition": )" + deepCondition + "}}";
  const struct {
    std::string text;
    std::string cause;  // part of the reason, "" for any
  } cases[] = {
      {"", ""},
      {"{", ""},
      {"null", ""},
      {"[]", ""},
      {"\"text\"", ""},
      {"{} {}", ""},
      {"{\"groups\": {}}}", ""},
      {R"({"groups": {"a": {"summary": "\xff"}}})", ""},
      // Values of unknown keys are JSON too, wherever they are.
      {R"({"unknown": [1, tru], "groups": {}})", ""},
      {R"({"groups": {"a": {"extra": 01}}})", "/groups/a/extra: "},
      {R"({"groups": {"a": {"objectTypes": {"o": {"x": {"y": "\q"}}}}}})", ""},
      {R"({"groups": []})", "/groups: "},
      {R"({"groups": {"a/b": {"aliases": "acc"}}})", "/groups/a~1b/aliases: "},
      {catalogueWith(R"({"index": "1"})"), list + "/index: "},
      {catalogueWith(R"({"index": 1.5})"), ""},
      {catalogueWith(R"({"index": 4294967296})"), ""},
      {catalogueWith(R"({"help": {"hidden": "yes"}})"), list + "/help/hidden: "},
      {catalogueWith(R"({"parameters": {"p": {"keys": [1]}}})"), list + "/parameters/p/keys/0: "},
      {catalogueWith(R"({"responseMappings": [{"response": [{"statusCodes": ["200"]}]}]})"),
       list + "/responseMappings/0/response/0/statusCodes/0: "},
      // Cases that all have a condition leave answers without a case.
      {catalogueWith(R"({"responseMappings": [{"case": [{"parameterSet": {"name": "x"}}],
                                               "response": [{"statusCodes": [200]}]}]})"),
       list + "/responseMappings: the command definition has no response mapping case without a "
              "condition"},
      {catalogueWith(R"({"valueConstraints": [{"condition": {"not": {"subCondition": 1}}}]})"), ""},
      {catalogueWith(R"({"x": tru})"), ""},
      {catalogueWith(R"({"x": 01})"), ""},
      {catalogueWith(R"({"x": "\q"})"), ""},
      {catalogueWith(R"({"a": 1 "b": 2})"), ""},
      {catalogueWith("{\"x\": \"\x01\"}"), ""},
      {catalogueWith(deep), ""},
      {catalogueWith(R"({"valueConstraints": [{"condition": )" + deepCondition + "}]}"), ""},
      {catalogueWith("7"), ""},
  };
  for (const auto& c : cases) {
    const std::string shown = c.text.substr(0, 80);
    auto whole = decodeWhole(c.text);
    ASSERT_FALSE(whole.ok()) << shown;
    EXPECT_EQ(whole.error().Message(), "Could not unmarshal metadata json") << shown;
    EXPECT_EQ(whole.error().ExitCode(), usererr::ExitCode::Error);
    ASSERT_NE(whole.error().Cause(), nullptr);
    EXPECT_EQ(whole.error().Cause()->Message().find(c.cause), 0u)
        << shown << ": " << whole.error().Cause()->Message();

    // Reading lazily finds the fault at once or when the definition is used.
    auto lazy = LoadMetadata(PaddedText(c.text));
    if (!lazy.ok()) {
      EXPECT_EQ(lazy.error().Message(), "Could not unmarshal metadata json") << shown;
      continue;
    }
    auto found = lazy->FindCommand("list", "accounts/subaccount");
    EXPECT_FALSE(found.found) << shown;
    ASSERT_TRUE(found.error.has_value()) << shown;
    EXPECT_EQ(found.error->Message(), "Could not unmarshal metadata json");
  }
}

TEST(DecodeTest, DefinitionOnItsOwn) {
  auto d = DecodeDefinition(PaddedText(R"({"Index": 4, "help": {"summary": "Log in"},
    "ParameterPriorities": ["user"], "parameters": {"user": {"keys": ["--user", "-u"]}}})"));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->Index, 4);
  EXPECT_EQ(d->Help.Summary, "Log in");
  EXPECT_EQ(d->ParameterPriorities, std::vector<std::string>{"user"});
  EXPECT_EQ(d->Parameters.at("user").Keys, (std::vector<std::string>{"--user", "-u"}));
  EXPECT_FALSE(DecodeDefinition(PaddedText("[]")).ok());
  EXPECT_FALSE(DecodeDefinition(PaddedText("null")).ok());
  EXPECT_FALSE(DecodeDefinition(PaddedText("{} []")).ok());
}

TEST(DecodeTest, DefinitionsDecodedOneAfterAnotherAreEachTheirOwn) {
  // Definitions are decoded one after another by one parser: a large one,
  // a failing one or one left halfway leaves nothing behind for the next.
  std::string large = R"({"index": 1, "parameters": {)";
  for (int i = 0; i < 2000; ++i) {
    large += (i ? "," : "") + std::string("\"p") + std::to_string(i) + R"(": {"keys": ["--p)" +
             std::to_string(i) + R"("], "index": )" + std::to_string(i) + "}";
  }
  large += "}}";
  const std::string small = R"({"index": 3, "help": {"summary": "small"}})";
  const std::string firstCause =
      DecodeDefinition(PaddedText(R"({"help": {"summary": 5}})")).error().Cause()->Message();
  auto first = DecodeDefinition(PaddedText(large));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->Parameters.size(), 2000u);
  auto alone = DecodeDefinition(PaddedText(small));
  ASSERT_TRUE(alone.ok());
  for (const char* broken : {R"({"index": 3, "help": {"summary": 5}})", R"({"index": 3, "help": [)",
                             R"({"parameters": {"p": {"keys": ["a", tru]}}})"}) {
    auto failed = DecodeDefinition(PaddedText(broken));
    ASSERT_FALSE(failed.ok()) << broken;
    auto again = DecodeDefinition(PaddedText(small));
    ASSERT_TRUE(again.ok()) << broken;
    EXPECT_EQ(*again, *alone) << broken;
  }
  auto second = DecodeDefinition(PaddedText(large));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, *first);
  // The place and reason of a failure are the same as when it came first.
  EXPECT_EQ(DecodeDefinition(PaddedText(R"({"help": {"summary": 5}})")).error().Cause()->Message(),
            firstCause);
}

TEST(DecodeTest, ThreadsThatDecodeDefinitionsEndWithoutFault) {
  // Storing a large catalogue decodes definitions on a helper thread that
  // ends while the writing thread goes on decoding: many such threads, one
  // after another, each decode and end cleanly (a parser kept per thread
  // made some of them crash on their way out on Windows).
  const std::string text = R"({"index": 2, "help": {"summary": "on a thread"}})";
  for (int i = 0; i < 200; ++i) {
    bool helperDecoded = true;
    std::atomic<bool> ended = false;
    std::thread helper([&] {
      for (int k = 0; k < 20; ++k) {
        auto d = DecodeDefinition(PaddedText(text));
        if (!d.ok() || d->Help.Summary != "on a thread") helperDecoded = false;
      }
      ended = true;
    });
    // Until the helper is on its way out, and a while after.
    bool decoded = true;
    for (int k = 0; k < 20 || !ended; ++k) {
      if (!DecodeDefinition(PaddedText(text + std::string(size_t(k % 7) * 40, ' '))).ok()) {
        decoded = false;
      }
    }
    helper.join();
    ASSERT_TRUE(helperDecoded) << i;
    ASSERT_TRUE(decoded) << i;
  }
}

TEST(LoadTest, SummariesAreAtHandAndDefinitionsDecodeOnUse) {
  const std::string text = R"({"groups": {"g": {"objectTypes": {"o": {"actions": {
    "good": {"index": 2, "help": {"summary": "S", "hidden": true, "experimental": true}},
    "bad": {"index": 5, "help": {"summary": "B"}, "compatibility": {"MODE": "compatible"},
            "parameters": {"p": {"type": 7}}}}}}}}})";
  auto m = LoadMetadata(PaddedText(text));
  ASSERT_TRUE(m.ok());
  const auto& commands = m->Groups.at("g").ObjectTypes.at("o").Commands;
  const Command& good = commands.at("good");
  EXPECT_TRUE(good.Hidden());
  EXPECT_TRUE(good.Experimental());
  EXPECT_EQ(good.Summary(), "S");
  EXPECT_EQ(good.Index(), 2);
  const Command& bad = commands.at("bad");
  EXPECT_EQ(bad.Summary(), "B");
  EXPECT_EQ(bad.Index(), 5);
  EXPECT_EQ(bad.CompatibilityMode(), "compatible");
  EXPECT_EQ(good.CompatibilityMode(), "");

  auto definition = good.Get();
  ASSERT_TRUE(definition.ok());
  EXPECT_EQ((*definition)->Help.Summary, "S");
  EXPECT_EQ(*good.Get(), *definition);  // decoded once
  auto broken = bad.Get();
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().Cause()->Message().find("/parameters/p/type: "), 0u);

  // A command keeps the text it decodes from.
  Command kept;
  {
    auto other = LoadMetadata(PaddedText(text));
    ASSERT_TRUE(other.ok());
    kept = other->Groups.at("g").ObjectTypes.at("o").Commands.at("good");
  }
  auto later = kept.Get();
  ASSERT_TRUE(later.ok());
  EXPECT_EQ((*later)->Index, 2);
}

}  // namespace
}  // namespace zorv::command
