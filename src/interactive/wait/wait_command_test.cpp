#include "interactive/wait/wait_command.h"

#include <gtest/gtest.h>

#include "interactive/wait/fixture_for_test.h"

namespace zorv::wait {
namespace {

class GetWaitCommandTest : public ::testing::Test {
 protected:
  GetWaitCommandTest() {
    parameters_["subaccount"] = command::testing::Param({"--subaccount"});
    parameters_["region"] = command::testing::Param({"--region"});
  }

  usererr::Result<WaitCommand> build(std::string_view waitCommand, std::string_view body) {
    return GetWaitCommand(
        [this] {
          ++loads_;
          return testing::Catalogue();
        },
        waitCommand, body, parameters_,
        command::ParameterValueAccessor::FromValues({{"subaccount", "sa-1"}}));
  }

  std::map<std::string, command::Parameter> parameters_;
  int loads_ = 0;
};

TEST_F(GetWaitCommandTest, ReplacesReferencesByCallValuesAndQueryResults) {
  const struct {
    const char* waitCommand;
    const char* body;
    std::vector<std::string> arguments;
  } cases[] = {
      {"get jobs/job --id {.guid}", R"({"guid":"G1"})", {"get", "jobs/job", "--id", "G1"}},
      {"get jobs/job --id { .jobs | first | .id }",
       R"({"jobs":[{"id":"J7"},{"id":"J8"}]})",
       {"get", "jobs/job", "--id", "J7"}},
      {"get jobs/job --id {.jobs | first | .id}",
       R"({"jobs":[{"id":"J7"}]})",
       {"get", "jobs/job", "--id", "J7"}},
      {"get jobs/job --id {subaccount} --count {.n}",
       R"({"n":3})",
       {"get", "jobs/job", "--id", "sa-1", "--count", "3"}},
      // A parameter reference needs no JSON body.
      {"get jobs/job --id { subaccount }", "not json", {"get", "jobs/job", "--id", "sa-1"}},
      {"get jobs/job -q", "", {"get", "jobs/job", "-q"}},
  };
  for (const auto& c : cases) {
    usererr::Result<WaitCommand> command = build(c.waitCommand, c.body);
    ASSERT_TRUE(command.ok()) << c.waitCommand << ": " << command.error().Message();
    EXPECT_EQ(command->Arguments, c.arguments) << c.waitCommand;
    EXPECT_EQ(command->Execution.Action(), "get");
    EXPECT_EQ(command->Execution.QualifiedType(), "jobs/job");
    EXPECT_EQ(command->Execution.Definition(), testing::StatusDefinition());
  }
}

TEST_F(GetWaitCommandTest, UnresolvedReferencesFailBeforeTheCatalogueIsLoaded) {
  const struct {
    const char* waitCommand;
    const char* body;
    const char* message;
  } cases[] = {
      {"get jobs/job --id {region}", R"({"region":"eu"})",
       "Wait for asynchronous command failed: argument '{region}' for wait command could not be "
       "replaced as parameter is not set."},
      {"get jobs/job --id {.guid}", "<html>",
       "Wait for asynchronous command failed: argument '{.guid}' for wait command could not be "
       "replaced with value from JSON due to invalid JSON response."},
      {"get jobs/job --id {.guid}", "",
       "Wait for asynchronous command failed: argument '{.guid}' for wait command could not be "
       "replaced with value from JSON due to invalid JSON response."},
      {"get jobs/job --id {.guid}", R"({"id":"x"})",
       "Wait for asynchronous command failed: argument '{.guid}' for wait command is null in JSON "
       "response."},
      {"get jobs/job --id {.guid}", R"({"guid":null})",
       "Wait for asynchronous command failed: argument '{.guid}' for wait command is null in JSON "
       "response."},
      {"get jobs/job --id {.items[]}", R"({"items":[1,2]})",
       "Wait for asynchronous command failed: argument '{.items[]}' for wait command is null in "
       "JSON response."},
  };
  for (const auto& c : cases) {
    usererr::Result<WaitCommand> command = build(c.waitCommand, c.body);
    ASSERT_FALSE(command.ok()) << c.waitCommand << " " << c.body;
    EXPECT_EQ(command.error().Message(), c.message);
    EXPECT_EQ(command.error().ExitCode(), usererr::ExitCode::Error);
  }
  EXPECT_EQ(loads_, 0);
}

TEST_F(GetWaitCommandTest, TemplatesThatNameNoCommandAreInvalid) {
  for (const char* waitCommand : {"get jobs/nothing --id 1", "list jobs/job", "get --id 1",
                                  "--id 1 get jobs/job", "get", "get jobs/job --id {.guid", ""}) {
    usererr::Result<WaitCommand> command = build(waitCommand, R"({"guid":"G1"})");
    ASSERT_FALSE(command.ok()) << waitCommand;
    EXPECT_EQ(command.error().Message(), "Wait failed due to invalid wait command configuration '" +
                                             std::string(waitCommand) + "'.");
    EXPECT_EQ(command.error().ExitCode(), usererr::ExitCode::Error);
  }
}

TEST_F(GetWaitCommandTest, ACatalogueThatCannotBeLoadedMakesTheTemplateInvalid) {
  usererr::Result<WaitCommand> command = GetWaitCommand(
      [] { return usererr::Result<command::Metadata>(usererr::NewFailureS("offline")); },
      "get jobs/job --id 1", "", parameters_, command::ParameterValueAccessor());
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(command.error().Message(),
            "Wait failed due to invalid wait command configuration 'get jobs/job --id 1'.");
}

}  // namespace
}  // namespace zorv::wait
