#include "autocomplete/provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::autocomplete {
namespace {

// Every answer comes back to the caller as a run result; nothing ends the
// process on the way.
TEST(Provider, AnswersAreRunResultsForTheEntryPoint) {
  const InitializedProvider init = InitProvider({"list", "--autocomplete=init:bash"});
  ASSERT_TRUE(init.answer.has_value());
  EXPECT_TRUE(init.answer->IsAnswer());
  EXPECT_EQ(init.answer->ExitCode(), usererr::ExitCode::Ok);
  EXPECT_NE(init.answer->OutputText().find("complete -o nosort -F _zorv zorv"), std::string::npos);
  EXPECT_FALSE(init.provider.IsActive());

  const InitializedProvider invalid = InitProvider({"--autocomplete=ac:2:bash:x"});
  ASSERT_TRUE(invalid.answer.has_value());
  EXPECT_TRUE(invalid.answer->IsAnswer());
  EXPECT_EQ(invalid.answer->ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(invalid.answer->ErrorText(), "Unknown autocomplete script version '2'.");

  const InitializedProvider request = InitProvider({"list", "--autocomplete=ac:1:zsh:--f"});
  EXPECT_FALSE(request.answer.has_value());
  ASSERT_TRUE(request.provider.IsActive());
  EXPECT_EQ(request.words, std::vector<std::string>{"list"});

  const result::RunResult options = request.provider.ShowIncompleteOptionContinuations("--form");
  EXPECT_TRUE(options.IsAnswer());
  EXPECT_EQ(options.OutputText(), "--format");
  EXPECT_EQ(options.ExitCode(), usererr::ExitCode::Ok);

  command::Parameter name;
  name.Keys = {"--name"};
  name.Help.ValueSymbol = "NAME";
  const result::RunResult parameters = request.provider.ShowParameters({{"name", name}}, {}, true);
  EXPECT_TRUE(parameters.IsAnswer());
  EXPECT_EQ(parameters.OutputText(), "--name|");
}

}  // namespace
}  // namespace zorv::autocomplete
