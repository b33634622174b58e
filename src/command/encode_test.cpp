#include "command/encode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "command/load.h"

namespace zorv::command {
namespace {

TEST(EncodeTest, StoredFormByteForByte) {
  Definition list;
  Parameter id;
  id.Keys = {"--id"};
  id.DefaultValue = "x";
  id.Prompt = ParameterPrompt{"Id?"};
  list.Parameters["id"] = id;
  list.OptionalityConstraints = {{MakeParameterSet("id"), "need"}};
  Rendering text;
  text.Format = "text";
  text.Text = "<ok>";
  list.ResponseMappings = {{{}, {{{200}, "", CategoryKind::Success, {text}}}}};
  list.Help.Summary = "List";
  list.Index = 1;
  Metadata m;
  m.ETag = "e";
  m.ServerVersion = "1.2";
  m.Groups["accounts"].Summary = "S";
  m.Groups["accounts"].ObjectTypes["subaccount"].Aliases = {"sa"};
  m.Groups["accounts"].ObjectTypes["subaccount"].Commands["list"] = list;

  auto encoded = EncodeMetadata(m);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(
      *encoded,
      R"({"ETag":"e","ServerVersion":"1.2","Groups":{"accounts":{"ObjectTypes":{"subaccount":)"
      R"({"actions":{"list":{"Parameters":{"id":{"Positional":false,"Keys":["--id"],)"
      R"("ArgumentMode":"direct","Type":"string","UseForAuthorization":false,"ContextValue":"",)"
      R"("DefaultValue":"x","KeyOnlyValue":null,"Optionality":"mandatory",)"
      R"("Prompt":{"Message":"Id?"},"Help":{"Hidden":false,"ValueSymbol":"","Description":null},)"
      R"("Index":0}},"OptionalityConstraints":[{"Condition":{"ParameterSet":{"Name":"id"},)"
      R"("ParameterEquals":null,"OneOf":null,"Not":null,"And":null,"Or":null,"AtMostOneOf":null},)"
      R"("IfViolatedPrint":"need"}],"ValueConstraints":null,"ParameterPriorities":null,)"
      R"("ResponseMappings":[{"Case":null,"Response":[{"StatusCodes":[200],"Category":"",)"
      R"("Renderings":[{"Format":"text","Text":"\u003cok\u003e","Rows":"","Columns":null,)"
      R"("Properties":null,"HideNullValues":false}]}]}],"Compatibility":{"Mode":"","Message":""},)"
      R"("Help":{"Description":null,"Examples":null,"Experimental":false,)"
      R"("FurtherDocumentation":null,"Hidden":false,"SeeAlso":null,"Summary":"List","Tips":null,)"
      R"("Warning":""},"Index":1,"WaitConfiguration":{"Command":"","SuccessStatusCodes":null,)"
      R"("ErrorStatusCodes":null,"OkBooleanQuery":"","ErrorBooleanQuery":""}}},"Aliases":["sa"]}},)"
      R"("Aliases":null,"Summary":"S"}}})");
}

// Every record, every condition kind, empty and absent values.
constexpr const char* kRichCatalogue = R"({"etag": "W/\"7\"", "serverVersion": "3.1",
  "groups": {"": {"objectTypes": {"": {"actions": {"help": {}}}}},
   "accounts": {"aliases": ["acc", "a"], "summary": "Accounts",
    "objectTypes": {"subaccount": {"aliases": ["sa"], "actions": {
     "create": {"index": 2,
      "parameters": {
       "name": {"positional": true, "keys": null, "help": {"valueSymbol": "NAME",
                "description": ["The name", "Unicode \u00e9 \ud83d\ude00 and \"quotes\""]}},
       "region": {"keys": ["--region", "-r"], "contextValue": "{setting.region}",
                  "defaultValue": "eu", "keyOnlyValue": "", "optionality": "optional",
                  "type": "json", "argumentMode": "filePreferred", "useForAuthorization": true,
                  "prompt": {"message": "Region for {name}?"}, "index": 1,
                  "help": {"hidden": true}}},
      "optionalityConstraints": [
       {"condition": {"oneOf": {"subConditions": [{"parameterSet": {"name": "name"}},
         {"and": {"lhs": {"parameterEquals": {"name": "region", "value": "eu"}},
                  "rhs": {"not": {"subCondition": {"parameterSet": {"name": "x"}}}}}}]}},
        "ifViolatedPrint": "Give {&name}"}],
      "valueConstraints": [{"condition": {"atMostOneOf": {"subConditions": [
         {"or": {"lhs": {"parameterSet": {"name": "a"}}, "rhs": null}}, {}]}}}],
      "parameterPriorities": ["region", "name"],
      "responseMappings": [
       {"case": [{"parameterSet": {"name": "region"}}, {"parameterSet": {"name": "name"}}],
        "response": [{"statusCodes": [201, 202], "category": "",
         "renderings": [{"format": "object", "hideNullValues": true,
                         "properties": [{"label": "ID", "query": ".id"}]}]}]},
       {"case": [], "response": [
        {"statusCodes": [200], "renderings": [{"format": "table", "rows": ".value[]",
          "columns": [{"label": "Name", "query": ".name"}, {"label": "", "query": ""}]}]},
        {"statusCodes": [400, 409], "category": "error", "renderings": []},
        {"statusCodes": [500], "category": "failed", "renderings": [{"format": "raw"}]}]}],
      "compatibility": {"mode": "compatible", "message": "Use the new one"},
      "help": {"description": ["Creates"], "examples": ["zorv create accounts/subaccount x"],
               "experimental": true, "furtherDocumentation": [{"description": "Docs",
               "link": "https://example.org/<a>&b"}], "hidden": false,
               "seeAlso": ["list accounts/subaccount"], "summary": "Create one",
               "tips": ["Tip"], "warning": "Careful"},
      "waitConfiguration": {"command": "get accounts/subaccount {.id}",
        "successStatusCodes": [200], "errorStatusCodes": [404, 500],
        "okBooleanQuery": ".state == \"OK\"", "errorBooleanQuery": ".state == \"FAILED\""}},
     "list": {"index": -1, "help": {"summary": "List"}}}}}}}})";

TEST(EncodeTest, StoredFormReadsBackAsTheSameTree) {
  auto m = LoadMetadata(PaddedText(kRichCatalogue));
  ASSERT_TRUE(m.ok()) << m.error().Cause()->Message();
  auto stored = EncodeMetadata(*m);
  ASSERT_TRUE(stored.ok());

  auto readBack = LoadMetadata(PaddedText(*stored));
  ASSERT_TRUE(readBack.ok());
  EXPECT_EQ(*readBack, *m);
  auto lazy = LoadMetadata(PaddedText(*stored));
  ASSERT_TRUE(lazy.ok());
  // Writing what was read lazily, before any definition was decoded.
  auto again = EncodeMetadata(*lazy);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *stored);
  EXPECT_EQ(*lazy, *m);

  const Definition& create =
      **m->Groups.at("accounts").ObjectTypes.at("subaccount").Commands.at("create").Get();
  EXPECT_EQ(create.Parameters.at("name").Help.Description.at(1),
            "Unicode \xc3\xa9 \xf0\x9f\x98\x80 and \"quotes\"");
  EXPECT_EQ(create.ValueConstraints.at(0).Condition.AtMostOneOf()->SubConditions.at(1),
            Condition{});
  EXPECT_EQ(create.ResponseMappings.at(0).Case.size(), 2u);
}

TEST(EncodeTest, DefinitionThatDoesNotDecodeCannotBeStored) {
  auto m = LoadMetadata(
      PaddedText(std::string(R"({"groups": {"g": {"objectTypes": {"o": {"actions": {"a":
      {"parameters": {"p": {"keys": "--p"}}}}}}}}})")));
  ASSERT_TRUE(m.ok());
  auto stored = EncodeMetadata(*m);
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().Message(), "Could not marshal command metadata");
  ASSERT_NE(stored.error().Cause(), nullptr);
  EXPECT_EQ(stored.error().Cause()->Message(), "Could not unmarshal metadata json");
}

// A served catalogue of `groups` x 10 x 10 commands, each with every kind
// of field and texts that need quoting.
std::string generatedCatalogue(int groups) {
  std::string doc = R"({"etag": "W/\"9\"", "serverVersion": "4.0", "groups": {)";
  for (int g = 0; g < groups; ++g) {
    const std::string gn = "group" + std::to_string(g);
    doc += (g ? "," : "") + ("\"" + gn + R"(": {"aliases": ["g)" + std::to_string(g) +
                             R"("], "summary": "Group \u00e9 )" + gn + R"(", "objectTypes": {)");
    for (int o = 0; o < 10; ++o) {
      doc += (o ? "," : "") + ("\"type" + std::to_string(o) + R"(": {"actions": {)");
      for (int a = 0; a < 10; ++a) {
        const std::string n = std::to_string(g * 100 + o * 10 + a);
        doc += (a ? "," : "") + ("\"action" + std::to_string(a) + R"(": {"index": )" + n +
                                 R"(, "parameters": {"name": {"positional": true, "help":
          {"description": ["Name \ud83d\ude00 \"q\" \\ \t )" +
                                 n + R"("]}},
          "region": {"keys": ["--region", "-r"], "defaultValue": "eu", "optionality": "optional",
          "prompt": {"message": "Region for {name}? )" +
                                 n + R"("}}},
          "optionalityConstraints": [{"condition": {"not": {"subCondition":
            {"parameterSet": {"name": "name"}}}}, "ifViolatedPrint": "Give <name> & more"}],
          "responseMappings": [{"case": [], "response": [{"statusCodes": [200],
            "renderings": [{"format": "table", "rows": ".value[]",
            "columns": [{"label": "Name", "query": ".name"}]}]}]}],
          "help": {"summary": "Command )" +
                                 n + R"(", "examples": ["zorv x \u0001"]}})");
      }
      doc += "}}";
    }
    doc += "}}";
  }
  return doc + "}}";
}

// Made in parts, the stored form is the same text, byte for byte, handed
// on in parts of bounded size.
TEST(EncodeTest, StoredFormInPartsIsTheSameText) {
  auto served = LoadMetadata(PaddedText(generatedCatalogue(40)));
  ASSERT_TRUE(served.ok()) << served.error().Cause()->Message();
  auto whole = EncodeServedMetadata(*served, 0);
  ASSERT_TRUE(whole.ok());
  std::string joined;
  size_t parts = 0;
  size_t largest = 0;
  auto failure = StreamServedMetadata(*served, [&](std::string_view part) {
    EXPECT_FALSE(part.empty());
    joined.append(part);
    ++parts;
    largest = std::max(largest, part.size());
  });
  ASSERT_FALSE(failure);
  EXPECT_GT(whole->size(), 4u << 20);
  EXPECT_TRUE(joined == *whole) << "sizes " << joined.size() << " and " << whole->size();
  EXPECT_GE(parts, 4u);
  EXPECT_LT(largest, 2u << 20);
  // And it reads back as the catalogue served.
  auto back = LoadMetadata(PaddedText(joined));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->Groups.size(), 40u);
}

// A catalogue large enough that its definitions are made ahead, several
// batches at once, on more than one thread: the text is the one made one
// definition after another, and each place given is its definition's.
TEST(EncodeTest, DefinitionsMadeAheadGiveTheTextMadeOneAfterAnother) {
  auto served = LoadMetadata(PaddedText(generatedCatalogue(21)));
  ASSERT_TRUE(served.ok()) << served.error().Cause()->Message();
  // Without a served document in hand, each definition is decoded and
  // written in turn.
  auto oneByOne = EncodeMetadata(*served);
  ASSERT_TRUE(oneByOne.ok());
  auto whole = EncodeServedMetadata(*served, 0);
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(*whole == *oneByOne) << "sizes " << whole->size() << " and " << oneByOne->size();
  std::string joined;
  std::vector<TextPlace> places;
  ASSERT_FALSE(StreamServedMetadata(
      *served, [&](std::string_view part) { joined.append(part); }, &places));
  EXPECT_TRUE(joined == *oneByOne) << "sizes " << joined.size() << " and " << oneByOne->size();
  ASSERT_EQ(places.size(), 2100u);
  // The groups in name order: group0, group1, group10, ...
  std::vector<std::string> groups;
  for (int g = 0; g < 21; ++g) groups.push_back(std::to_string(g));
  std::sort(groups.begin(), groups.end());
  size_t after = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const TextPlace& p = places[i];
    ASSERT_GE(p.offset, after) << i;
    ASSERT_LE(p.offset + p.length, joined.size()) << i;
    after = p.offset + p.length;
    auto definition = DecodeDefinition(PaddedText(joined.substr(p.offset, p.length)));
    ASSERT_TRUE(definition.ok()) << i;
    EXPECT_EQ(definition->Help.Summary,
              "Command " + std::to_string(std::stoi(groups[i / 100]) * 100 + i % 100))
        << i;
  }
}

// With definitions that do not decode both early and late in a large
// catalogue, the first one in the written order is the one reported,
// whichever was made first.
TEST(EncodeTest, FirstDefinitionInOrderThatDoesNotDecodeIsTheOneReported) {
  std::string doc = generatedCatalogue(21);
  const std::string bad = R"("broken": {"parameters": {"p": {"keys": "--p"}}},)";
  doc.insert(doc.find("\"action5\"", doc.find("\"group20\"")), bad);
  doc.insert(doc.find("\"action5\"", doc.find("\"group1\"")), bad);
  auto served = LoadMetadata(PaddedText(doc));
  ASSERT_TRUE(served.ok());
  auto whole = EncodeServedMetadata(*served, 0);
  ASSERT_FALSE(whole.ok());
  std::string joined;
  auto failure = StreamServedMetadata(*served, [&](std::string_view part) { joined.append(part); });
  ASSERT_TRUE(failure);
  for (const usererr::Error* e : std::array<const usererr::Error*, 2>{&*failure, &whole.error()}) {
    EXPECT_EQ(e->Message(), "Could not unmarshal metadata json");
    ASSERT_NE(e->Cause(), nullptr);
    EXPECT_NE(e->Cause()->Message().find("/groups/group1/objectTypes/type0/actions/broken"),
              std::string::npos)
        << e->Cause()->Message();
  }
  // Nothing after it: group1's next object type, nor any later group.
  EXPECT_EQ(joined.find("Command 110\""), std::string::npos);
  EXPECT_EQ(joined.find("Command 1000\""), std::string::npos);
}

// A definition that does not decode fails the text made in parts as it
// fails the whole one, and nothing after it is handed on.
TEST(EncodeTest, StoredFormInPartsFailsLikeTheWholeText) {
  std::string doc = generatedCatalogue(30);
  const std::string bad = R"("broken": {"parameters": {"p": {"keys": "--p"}}},)";
  doc.insert(doc.find("\"action5\"", doc.find("\"group29\"")), bad);
  auto served = LoadMetadata(PaddedText(doc));
  ASSERT_TRUE(served.ok());
  auto whole = EncodeServedMetadata(*served, 0);
  ASSERT_FALSE(whole.ok());
  std::string joined;
  auto failure = StreamServedMetadata(*served, [&](std::string_view part) { joined.append(part); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Message(), whole.error().Message());
  ASSERT_NE(failure->Cause(), nullptr);
  EXPECT_EQ(failure->Cause()->Message(), whole.error().Cause()->Message());
  EXPECT_NE(failure->Cause()->Message().find("/groups/group29/objectTypes/type0/actions/broken"),
            std::string::npos);
  EXPECT_FALSE(joined.empty());
  EXPECT_EQ(joined.find("Command 2910"), std::string::npos);
}

}  // namespace
}  // namespace zorv::command
