#include "command/execution/accessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zorv::command {
namespace {

using ::testing::ElementsAre;

ParameterValueAccessor sample() {
  auto values = std::make_shared<ParameterValues>(ParameterValues{
      {"typed", {ValueState::Fixed, true, "Yes", ""}},
      {"fromTarget", {ValueState::Candidate, false, "ga-sub", ""}},
      {"dropped", {ValueState::Candidate, false, "dir-1", ""}},
      {"unset", {}},
      {"report", {ValueState::Fixed, true, std::string("%PDF\0\xff", 6), "report.pdf"}},
      {"answered", {ValueState::Fixed, true, "maybe", ""}},
  });
  // "answered" was an ignored candidate that a prompt answered: fixed values
  // are never ignored.
  return newFilteredParameterValueAccessor(values, {"dropped", "answered"});
}

TEST(ParameterValueAccessorTest, SetValuesFallbacksAndBooleans) {
  const ParameterValueAccessor values = sample();
  struct Case {
    std::string name;
    bool set;
    std::string value;
    bool asBool;
  };
  const std::vector<Case> cases = {
      {"typed", true, "Yes", true},
      {"fromTarget", true, "ga-sub", false},
      {"dropped", false, "<undefined>", false},
      {"unset", false, "<undefined>", false},
      {"nonexistent", false, "<undefined>", false},
      {"answered", true, "maybe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values.IsSet(c.name), c.set) << c.name;
    EXPECT_EQ(values.Value(c.name), c.value) << c.name;
    EXPECT_EQ(values.AsBool(c.name), c.asBool) << c.name;
    EXPECT_EQ(values.OrElse(c.name, "fallback"), c.set ? c.value : "fallback") << c.name;
  }
}

TEST(ParameterValueAccessorTest, BinaryFileValueIsFilenameAndBase64) {
  const ParameterValueAccessor values = sample();
  const std::string expected = R"({"filename":"report.pdf", "value":"JVBERgD/"})";
  EXPECT_EQ(values.Value("report"), expected);
  EXPECT_EQ(values.ToMap().at("report"), expected);
}

TEST(ParameterValueAccessorTest, MapHoldsSetValuesNamesListEverything) {
  const ParameterValueAccessor values = sample();
  std::vector<std::string> sent;
  for (const auto& [name, value] : values.ToMap()) sent.push_back(name);
  EXPECT_THAT(sent, ElementsAre("answered", "fromTarget", "report", "typed"));
  EXPECT_THAT(values.GetParameterNames(),
              ElementsAre("answered", "dropped", "fromTarget", "report", "typed", "unset"));
  EXPECT_THAT(values.SpecifiedExplicitlyByCommandCall(),
              ElementsAre("answered", "report", "typed"));
}

TEST(ParameterValueAccessorTest, SeesLaterChangesOfTheSharedValues) {
  auto values = std::make_shared<ParameterValues>(ParameterValues{{"name", {}}});
  const ParameterValueAccessor accessor = newFilteredParameterValueAccessor(values, {});
  EXPECT_FALSE(accessor.IsSet("name"));
  (*values)["name"] = {ValueState::Fixed, true, "later", ""};
  EXPECT_EQ(accessor.Value("name"), "later");
}

TEST(ReplacePlaceholdersTest, ValuesOrUndefinedAndPercentSigns) {
  const ParameterValueAccessor values =
      ParameterValueAccessor::FromValues({{"subaccount", "sa-1"}, {"name", "x{subaccount}"}});
  auto withUnset = std::make_shared<ParameterValues>(
      ParameterValues{{"subaccount", {ValueState::Fixed, true, "sa-1", ""}}, {"directory", {}}});
  const ParameterValueAccessor partly = newFilteredParameterValueAccessor(withUnset, {});
  EXPECT_EQ(ReplacePlaceholdersWithParamValues("Delete {subaccount} ({subaccount}) 100%%?", values),
            "Delete sa-1 (sa-1) 100%?");
  EXPECT_EQ(ReplacePlaceholdersWithParamValues("In {directory}: {subaccount} {other}", partly),
            "In <undefined>: sa-1 {other}");
}

TEST(EncodeBase64Test, StandardAlphabetWithPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "+/8="},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(EncodeBase64(bytes), encoded);
}

}  // namespace
}  // namespace zorv::command
