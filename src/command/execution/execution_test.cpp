#include "command/execution/execution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command/execution/fixture_for_test.h"
#include "support/testing/trace_capture.h"
#include "terminal/console/console_for_test.h"

namespace zorv::command {
namespace {

using ::testing::ElementsAre;
using testing::Param;

// Records the questions and answers them from a list.
struct ScriptedPrompts {
  std::vector<std::string> answers;
  std::vector<input::Prompt> asked;

  PromptAsker Asker() {
    return [this](const input::Prompt& prompt) -> usererr::Result<std::string> {
      asked.push_back(prompt);
      if (asked.size() > answers.size())
        return usererr::Error("unexpected question", usererr::ExitCode::Error);
      return answers[asked.size() - 1];
    };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& p : asked) texts.push_back(p.PromptPrefix);
    return texts;
  }
};

class ExecutionTest : public ::testing::Test {
 protected:
  ExecutionTest() : configuration_(testing::TargetConfiguration()) {}

  usererr::Result<ParameterValueAccessor> run(Execution& execution,
                                              std::vector<std::string> words) {
    lexer::Lexer lexer(std::move(words));
    ExecutionServices services;
    services.configuration = configuration_.get();
    services.ask = prompts_.Asker();
    return execution.ReadParameterValues(lexer, services);
  }
  usererr::Result<ParameterValueAccessor> run(const Definition& d, std::vector<std::string> words) {
    Execution execution("do", "group/object", false, d);
    return run(execution, std::move(words));
  }

  std::unique_ptr<configuration::mutableConfiguration> configuration_;
  ScriptedPrompts prompts_;
};

// A command that may run in a subaccount, a directory or a global account,
// all three of which the target provides.
Definition targetedDefinition() {
  Definition d;
  d.Parameters["subaccount"] = Param({"--subaccount", "-sa"}, 0);
  d.Parameters["subaccount"].ContextValue = "{subaccount}";
  d.Parameters["directory"] = Param({"--directory", "-dir"}, 1);
  d.Parameters["directory"].ContextValue = "{directory}";
  d.Parameters["globalAccount"] = Param({"--global-account", "-ga"}, 2);
  d.Parameters["globalAccount"].ContextValue = "{globalAccount}";
  d.Parameters["format"] = Param({"--output"}, 3);
  d.Parameters["format"].DefaultValue = "table";
  d.ParameterPriorities = {"subaccount", "directory", "globalAccount"};
  d.OptionalityConstraints = {
      {MakeAtMostOneOf({MakeParameterSet("subaccount"), MakeParameterSet("directory"),
                        MakeParameterSet("globalAccount")}),
       "Use only one of '{&subaccount}', '{&directory}' and '{&globalAccount}'."},
      {MakeOr(MakeParameterSet("subaccount"), MakeParameterSet("directory")),
       "Specify '{&directory}'."},
  };
  return d;
}

TEST_F(ExecutionTest, CandidatesFromTargetAndDefaultsChosenByPriority) {
  testsupport::TraceCapture trace;
  Execution execution("list", "accounts/subaccount", false, targetedDefinition());
  usererr::Result<ParameterValueAccessor> values = run(execution, {});
  ASSERT_TRUE(values.ok()) << values.error().Message();
  EXPECT_EQ(values->ToMap(),
            (std::map<std::string, std::string>{{"format", "table"}, {"subaccount", "sa-1"}}));
  EXPECT_EQ(execution.Subdomain(), "ga-sub");
  EXPECT_TRUE(values->SpecifiedExplicitlyByCommandCall().empty());
  EXPECT_THAT(trace.Lines(),
              ElementsAre("Satisfied constraint '(AT MOST ONE OF subaccount, directory, "
                          "globalAccount)'",
                          "Satisfied constraint '(subaccount OR directory)'"));
  // Chosen candidates are fixed; dropped ones stay candidates.
  EXPECT_EQ(execution.Values().at("subaccount").state, ValueState::Fixed);
  EXPECT_EQ(execution.Values().at("directory").state, ValueState::Candidate);
}

TEST_F(ExecutionTest, TypedValueBeatsCandidatesAndViolationShowsKeys) {
  usererr::Result<ParameterValueAccessor> values = run(targetedDefinition(), {"-dir", "dir-9"});
  ASSERT_TRUE(values.ok()) << values.error().Message();
  EXPECT_EQ(values->ToMap().at("directory"), "dir-9");
  EXPECT_FALSE(values->IsSet("subaccount"));
  EXPECT_THAT(values->SpecifiedExplicitlyByCommandCall(), ElementsAre("directory"));

  testsupport::TraceCapture trace;
  usererr::Result<ParameterValueAccessor> both =
      run(targetedDefinition(), {"-dir", "dir-9", "--subaccount", "sa-9"});
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(both.error().Message(),
            "Use only one of '--subaccount', '-dir' and '--global-account'.");
  // Every constraint is traced, also after the violation.
  EXPECT_EQ(trace.Lines().size(), 2u);
  EXPECT_EQ(trace.Lines()[0],
            "Violated constraint '(AT MOST ONE OF subaccount, directory, globalAccount)'");
}

TEST_F(ExecutionTest, WithoutTargetTheFirstViolationIsReported) {
  configuration_->file.TARGETHIERARCHY.reset();
  usererr::Result<ParameterValueAccessor> values = run(targetedDefinition(), {});
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(values.error().Message(), "Specify '--directory'.");
}

TEST_F(ExecutionTest, EmptyKeyTipIsAppendedToViolations) {
  Definition d;
  Parameter name;
  name.Positional = true;
  name.Help.ValueSymbol = "NAME";
  d.Parameters["name"] = name;
  d.Parameters["text"] = Param({"--text"}, 1);
  d.OptionalityConstraints = {{MakeParameterEquals("text", "never"), ""},
                              {MakeNot(MakeNot(MakeParameterSet("name"))), "Provide {&name}."}};
  usererr::Result<ParameterValueAccessor> values = run(d, {"--text", "x"});
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().Message(),
            "Provide NAME.\nTip: To use '--text' as 'NAME', use empty-key syntax ('-=--text').");
}

// A command with a confirmation and two prompted names, one of which names
// the other in its question.
Definition promptedDefinition() {
  Definition d;
  d.Parameters["second"] = Param({"--second"}, 2);
  d.Parameters["second"].Prompt = ParameterPrompt{"Second for {first} in {other}, 100%%"};
  d.Parameters["first"] = Param({"--first", "-f"}, 1);
  d.Parameters["first"].Prompt = ParameterPrompt{"First"};
  d.Parameters["confirm"] = Param({"--confirm"}, 3);
  d.Parameters["confirm"].Type = "boolean";
  d.Parameters["confirm"].Prompt = ParameterPrompt{"Really?"};
  d.Parameters["other"] = Param({"--other"}, 0);
  d.OptionalityConstraints = {{MakeParameterSet("first"), "never shown"}};
  d.ValueConstraints = {{MakeParameterEquals("confirm", "true"), "Canceled for {first}."}};
  return d;
}

TEST_F(ExecutionTest, PromptsInIndexOrderWithEarlierAnswersFilledIn) {
  prompts_.answers = {"one", "two", "yes"};
  usererr::Result<ParameterValueAccessor> values = run(promptedDefinition(), {});
  ASSERT_TRUE(values.ok()) << values.error().Message();
  EXPECT_THAT(prompts_.Texts(),
              ElementsAre("First", "Second for one in <undefined>, 100%", "Really?"));
  EXPECT_EQ(values->ToMap(), (std::map<std::string, std::string>{
                                 {"confirm", "true"}, {"first", "one"}, {"second", "two"}}));
  EXPECT_THAT(values->SpecifiedExplicitlyByCommandCall(),
              ElementsAre("confirm", "first", "second"));
  const input::Prompt& confirm = prompts_.asked[2];
  EXPECT_EQ(confirm.DefaultValue, "no");
  EXPECT_EQ(confirm.MissingValueMessage, "Missing value for parameter: --confirm");
  EXPECT_TRUE(confirm.DoTrim);
  EXPECT_FALSE(confirm.AllowEmptyValue);
  EXPECT_EQ(prompts_.asked[0].DefaultValue, "");
}

TEST_F(ExecutionTest, TypedValuesAreNotAskedFor) {
  prompts_.answers = {"y"};
  usererr::Result<ParameterValueAccessor> values =
      run(promptedDefinition(), {"-f", "typed", "--second", "2", "--other", "o"});
  ASSERT_TRUE(values.ok()) << values.error().Message();
  EXPECT_THAT(prompts_.Texts(), ElementsAre("Really?"));
}

TEST_F(ExecutionTest, AnswersThatEndThePreparation) {
  struct Case {
    std::vector<std::string> answers;
    usererr::ExitCode exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"one", "two", "no"}, usererr::ExitCode::Canceled, "Canceled for one."},
      {{"one", "two", "maybe"},
       usererr::ExitCode::Error,
       "Value 'maybe' for parameter --confirm is not of type boolean"},
      // Blanks only: the prompt trims them to an empty answer.
      {{""}, usererr::ExitCode::Error, "Value of parameter --first must not be empty"},
  };
  for (const Case& c : cases) {
    prompts_ = ScriptedPrompts{c.answers, {}};
    usererr::Result<ParameterValueAccessor> values = run(promptedDefinition(), {});
    ASSERT_FALSE(values.ok());
    EXPECT_EQ(values.error().ExitCode(), c.exitCode) << c.message;
    EXPECT_EQ(values.error().Message(), c.message);
  }
}

TEST_F(ExecutionTest, ConsolePromptEmptyAnswerUsesDefaultOrCancels) {
  console::testing::ConsoleForTest screen;
  const std::string& shown = screen.Out().str();
  std::vector<std::string> lines = {"\n", "two\n", "\n"};
  size_t next = 0;
  // The real prompt, with the typed lines of a redirected input.
  PromptAsker console = [&](const input::Prompt& prompt) {
    input::LineScanner scanner = input::NewStringScanner(lines.at(next++));
    return prompt.ProcessInput(scanner);
  };
  lexer::Lexer lexer({"-f", "one"});
  Execution execution("do", "group/object", false, promptedDefinition());
  ExecutionServices services{configuration_.get(), nullptr, console};
  usererr::Result<ParameterValueAccessor> values = execution.ReadParameterValues(lexer, services);
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(values.error().Message(), "Missing value for parameter: --second");
  EXPECT_EQ(shown, "Second for one in <undefined>, 100%> ");

  // An empty answer to the confirmation means no: the value check cancels.
  next = 1;
  lexer::Lexer again({"-f", "one"});
  Execution second("do", "group/object", false, promptedDefinition());
  values = second.ReadParameterValues(again, services);
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(values.error().Message(), "Canceled for one.");
  EXPECT_EQ(second.Values().at("confirm").value, "false");
}

TEST_F(ExecutionTest, ConfidentialParametersAreAskedWithoutEcho) {
  Definition d;
  d.Parameters["password"] = Param({"--password"});
  d.Parameters["password"].Prompt = ParameterPrompt{"Password"};
  prompts_.answers = {"s3cret"};
  usererr::Result<ParameterValueAccessor> values = run(d, {});
  ASSERT_TRUE(values.ok()) << values.error().Message();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  using ReaderFunction = usererr::Result<std::string> (*)(input::LineScanner&);
  const ReaderFunction* reader = prompts_.asked[0].Reader.target<ReaderFunction>();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(*reader, &input::ReadHiddenLine);
  EXPECT_EQ(values->Value("password"), "s3cret");
}

TEST_F(ExecutionTest, SettingsAsContextValues) {
  Definition d;
  d.Parameters["sso"] = Param({"--sso"});
  d.Parameters["sso"].ContextValue = "{setting.login.sso}";
  d.Parameters["nothing"] = Param({"--nothing"}, 1);
  d.Parameters["nothing"].ContextValue = "{setting.no.such}";
  {
    testsupport::TraceCapture trace;
    usererr::Result<ParameterValueAccessor> values = run(d, {});
    ASSERT_TRUE(values.ok());
    EXPECT_FALSE(values->IsSet("sso"));
    EXPECT_THAT(trace.Lines(),
                ElementsAre("No configuration setting found for context value {setting.no.such}"));
  }
  (*configuration_->file.SETTINGS)["login.sso"] = "browser";
  testsupport::TraceCapture trace;
  Execution client("login", "", true, d);
  usererr::Result<ParameterValueAccessor> values = run(client, {});
  ASSERT_TRUE(values.ok());
  EXPECT_EQ(values->Value("sso"), "browser");
  EXPECT_TRUE(
      trace.Contains("Using non-default configuration setting value 'browser' for "
                     "parameter with context value '{setting.login.sso}'"));
}

TEST_F(ExecutionTest, ClientCommandsRunInTheStoredTarget) {
  Definition d;
  d.Parameters["authorizing"] = Param({"--authorizing"});
  d.Parameters["authorizing"].ContextValue = "{authorizingDirectory}";
  d.Parameters["subaccount"] = Param({"--subaccount"}, 1);
  d.Parameters["subaccount"].ContextValue = "{subaccount}";
  Execution client("target", "", true, d);
  bool asked = false;
  lexer::Lexer lexer({"--subaccount", "other"});
  ExecutionServices services{configuration_.get(),
                             [&](const auto&) {
                               asked = true;
                               return GlobalAccountForNodesAnswer{};
                             },
                             nullptr};
  usererr::Result<ParameterValueAccessor> values = client.ReadParameterValues(lexer, services);
  ASSERT_TRUE(values.ok());
  EXPECT_FALSE(asked);
  EXPECT_EQ(values->Value("authorizing"), "dir-auth");
  EXPECT_EQ(client.Subdomain(), "ga-sub");
}

TEST(HasContextVariableSettableByTargetTest, TheFourTargetForms) {
  for (const auto& [contextValue, settable] :
       std::vector<std::pair<std::string, bool>>{{"{globalAccount}", true},
                                                 {"{directory}", true},
                                                 {"{subaccount}", true},
                                                 {"{authorizingDirectory}", true},
                                                 {"subaccount", true},
                                                 {"{setting.login.sso}", false},
                                                 {"{region}", false},
                                                 {"", false}}) {
    Parameter p;
    p.ContextValue = contextValue;
    EXPECT_EQ(HasContextVariableSettableByTarget(p), settable) << contextValue;
  }
}

TEST(GetCommandForExecutionTest, UsesTheCanonicalQualifiedType) {
  Metadata metadata;
  Group& group = metadata.Groups["accounts"];
  group.Aliases = {"acc"};
  ObjectType& type = group.ObjectTypes["subaccount"];
  type.Aliases = {"sa"};
  Definition list;
  list.Index = 7;
  type.Commands["list"] = Command(list);
  usererr::Result<std::optional<Execution>> found =
      GetCommandForExecution(metadata, "list", "acc/sa");
  ASSERT_TRUE(found.ok());
  std::optional<Execution>& execution = *found;
  ASSERT_TRUE(execution.has_value());
  EXPECT_EQ(execution->QualifiedType(), "accounts/subaccount");
  EXPECT_EQ(execution->Action(), "list");
  EXPECT_FALSE(execution->IsClientCommand());
  EXPECT_EQ(execution->Definition().Index, 7);
  usererr::Result<std::optional<Execution>> missing =
      GetCommandForExecution(metadata, "delete", "acc/sa");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace zorv::command
