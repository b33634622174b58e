#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/streams.h"
#include "support/testing/piped_input.h"
#include "terminal/console/console_for_test.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/theme/theme.h"

namespace zorv::input {
namespace {

// A console whose standard input is a pipe (so it is no console) holding
// `input`, and whose output is collected.
class RedirectedInput {
 public:
  explicit RedirectedInput(const std::string& input)
      : in_(testsupport::PipeHolding(input)), console_(in_) {}
  ~RedirectedInput() { platform::CloseDescriptor(in_); }
  const std::string& Shown() const { return console_.Out().str(); }

 private:
  int in_ = -1;
  console::testing::ConsoleForTest console_;
};

Reader answering(const std::string& line) {
  return [line](LineScanner&) -> usererr::Result<std::string> { return line; };
}

TEST(PromptTest, ShowsTheQuestionAndAppliesDefaultTrimAndEmptyRules) {
  struct Case {
    std::string typed;
    std::string defaultValue;
    std::string missing;
    bool trim;
    bool allowEmpty;
    std::string shown;
    std::string answer;  // when the prompt succeeds
    int exitCode;        // 0: success
    std::string message;
  };
  const std::vector<Case> cases = {
      {"abc", "", "", true, false, "Name> ", "abc", 0, ""},
      {"", "no", "", true, false, "Name [no]> ", "no", 0, ""},
      {"  a b  ", "", "", true, false, "Name> ", "a b", 0, ""},
      {"  a b  ", "", "", false, false, "Name> ", "  a b  ", 0, ""},
      {" \t ", "dflt", "", true, false, "Name [dflt]> ", "", 0, ""},
      {"\xc2\xa0x\xe3\x80\x80", "", "", true, false, "Name> ", "x", 0, ""},
      {"", "", "", true, true, "Name> ", "", 0, ""},
      {"", "", "You did not provide a user.", true, false, "Name> ", "", 3,
       "You did not provide a user."},
      {"", "", "", true, false, "Name> ", "", 3, "You did not select a valid option."},
  };
  for (const Case& c : cases) {
    RedirectedInput io("");
    Prompt prompt{answering(c.typed), "Name", c.defaultValue, c.missing, c.trim, c.allowEmpty, ""};
    LineScanner scanner = NewStringScanner("");
    usererr::Result<std::string> answer = prompt.ProcessInput(scanner);
    EXPECT_EQ(io.Shown(), c.shown) << c.typed;
    if (c.exitCode == 0) {
      ASSERT_TRUE(answer.ok()) << c.typed << ": " << answer.error().Message();
      EXPECT_EQ(*answer, c.answer);
    } else {
      ASSERT_FALSE(answer.ok()) << c.typed;
      EXPECT_EQ(usererr::ToInt(answer.error().ExitCode()), c.exitCode);
      EXPECT_EQ(answer.error().Message(), c.message);
    }
  }
}

TEST(PromptTest, ReaderErrorIsReturnedUnchangedAndPromptIsStyled) {
  RedirectedInput io("");
  theme::SetTestTheme();
  Prompt prompt;
  prompt.Reader = [](LineScanner&) -> usererr::Result<std::string> {
    return usererr::Error("broken", usererr::ExitCode::Failed);
  };
  prompt.PromptPrefix = "Q";
  prompt.DefaultValue = "d";
  LineScanner scanner = NewStringScanner("");
  usererr::Result<std::string> answer = prompt.ProcessInput(scanner);
  theme::SetTheme("none");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().Message(), "broken");
  EXPECT_EQ(answer.error().ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(io.Shown(), "<Prompt>Q [d]> </Prompt>");
}

// A password is handed on in the buffer the reader filled, never copied into
// another one that would be given back uncleared.
TEST(PromptTest, UntrimmedAnswerKeepsTheReadersBuffer) {
  RedirectedInput io("");
  const char* filled = nullptr;
  Prompt prompt;
  prompt.Reader = [&](LineScanner&) -> usererr::Result<std::string> {
    std::string line;
    line.reserve(256);
    line = "  s3cret typed  ";
    filled = line.data();
    return line;
  };
  prompt.PromptPrefix = "Password";
  prompt.DoTrim = false;
  LineScanner scanner = NewStringScanner("");
  usererr::Result<std::string> answer = prompt.ProcessInput(scanner);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, "  s3cret typed  ");
  EXPECT_EQ(answer->data(), filled) << "the answer was copied";
}

TEST(ClearTextInputReaderTest, RedirectedInputTakesLinesAndEndIsAnError) {
  struct Case {
    std::string input;
    std::vector<std::string> answers;
    std::string error;  // of the read after the answers
  };
  const std::vector<Case> cases = {
      {"", {}, "Reading input failed: EOF"},
      {"one\r\ntwo", {"one", "two"}, "Reading input failed: EOF"},
      {std::string(kMaxLineBytes, 'x') + "\n", {}, "Reading input failed: token too long"},
  };
  for (const Case& c : cases) {
    RedirectedInput io("");
    LineScanner scanner = NewStringScanner(c.input);
    for (const std::string& expected : c.answers) {
      usererr::Result<std::string> line = ClearTextInputReader(scanner);
      ASSERT_TRUE(line.ok()) << line.error().Message();
      EXPECT_EQ(*line, expected);
    }
    usererr::Result<std::string> end = ClearTextInputReader(scanner);
    ASSERT_FALSE(end.ok());
    EXPECT_EQ(end.error().ExitCode(), usererr::ExitCode::Error);
    EXPECT_EQ(end.error().Message(), c.error);
  }
}

TEST(PasswordReaderTest, RefusesWithoutConsoleAndReadsNothing) {
  RedirectedInput io("secret\n");
  LineScanner scanner = NewStdinScanner();
  usererr::Result<std::string> password = PasswordReader(scanner);
  ASSERT_FALSE(password.ok());
  EXPECT_EQ(password.error().ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(password.error().Message(),
            "Sorry. Interactive password input is not supported in the current shell. Try 'zorv "
            "login --sso' or use a different shell.");
  EXPECT_EQ(io.Shown(), "\n");
  ASSERT_TRUE(scanner.Scan());
  EXPECT_EQ(scanner.Bytes(), "secret");
}

TEST(BooleanPromptTest, AnswersFromRedirectedInput) {
  struct Case {
    std::string input;
    int exitCode;  // 0: yes
    std::string message;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Y\n", 0, "", "Trust? [no]> "},
      {"yes\n", 0, "", "Trust? [no]> "},
      {"  TRUE \n", 0, "", "Trust? [no]> "},
      {"\n", 3, "", "Trust? [no]> \n"},
      {"No\n", 3, "", "Trust? [no]> \n"},
      {"nO\n", 2, "'nO' is not a valid response. Enter 'yes' or 'no'.", "Trust? [no]> \n"},
      {"maybe\n", 2, "'maybe' is not a valid response. Enter 'yes' or 'no'.", "Trust? [no]> \n"},
      {"   \n", 2, "'' is not a valid response. Enter 'yes' or 'no'.", "Trust? [no]> \n"},
      {"", 1, "Reading input failed: EOF", "Trust? [no]> \n"},
  };
  for (const Case& c : cases) {
    RedirectedInput io(c.input);
    usererr::MaybeError error = BooleanPrompt("Trust?");
    EXPECT_EQ(io.Shown(), c.shown) << c.input;
    if (c.exitCode == 0) {
      EXPECT_FALSE(error.has_value()) << c.input << ": " << error->Message();
      continue;
    }
    ASSERT_TRUE(error.has_value()) << c.input;
    EXPECT_EQ(usererr::ToInt(error->ExitCode()), c.exitCode) << c.input;
    EXPECT_EQ(error->Message(), c.message) << c.input;
  }
}

TEST(BooleanPromptTest, SeveralQuestionsShareRedirectedInput) {
  RedirectedInput io("yes\nno\n");
  EXPECT_FALSE(BooleanPrompt("First?").has_value());
  usererr::MaybeError second = BooleanPrompt("Second?");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->ExitCode(), usererr::ExitCode::Canceled);
}

TEST(ConvertInputErrorTest, EndOfInputCancelsOtherFailuresAreErrors) {
  EXPECT_FALSE(convertInputError(std::nullopt).has_value());
  usererr::MaybeError eof = convertInputError(ReadFailure{true, "EOF"});
  ASSERT_TRUE(eof.has_value());
  EXPECT_EQ(eof->ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(eof->Message(), "");
  usererr::MaybeError io = convertInputError(ReadFailure{false, "Input/output error"});
  ASSERT_TRUE(io.has_value());
  EXPECT_EQ(io->ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(io->Message(), "Reading input failed: Input/output error");
}

}  // namespace
}  // namespace zorv::input
