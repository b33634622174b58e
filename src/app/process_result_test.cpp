#include "app/process_result.h"

#include <gtest/gtest.h>

#include "support/options/options.h"
#include "terminal/theme/theme.h"

namespace zorv::app {
namespace {

const std::string kWarning =
    "Warning:\n    Cache directory /cache is not writable.\n"
    "    This might impact performance and usage of command autocompletion.";

result::RunResult failure(const std::string& text, usererr::ExitCode code) {
  return result::Error(usererr::Error(text, code)).Build();
}

TEST(ProcessResultTest, StreamLayout) {
  const struct {
    std::string name;
    std::string format;
    result::RunResult result;
    std::optional<std::string> cacheDir;
    std::string out;
    std::string err;
  } cases[] = {
      {"ok", "text", result::Ok("out").Build(), std::nullopt, "out\n", "\nOK\n\n"},
      {"json ok stays quiet", "json", result::Ok("{}").WithServerMessage("m").Build(), "/cache",
       "{}\n", ""},
      {"json failure", "json", failure("bad", usererr::ExitCode::Failed), std::nullopt, "",
       "bad\n\nFAILED\n\n"},
      {"format is compared exactly", "JSON", result::Ok("{}").Build(), std::nullopt, "{}\n",
       "\nOK\n\n"},
      {"server message alone", "text", result::Ok("").WithServerMessage("a<br>b").Build(),
       std::nullopt, "", "a\nb\n\nOK\n\n"},
      {"server message after output", "text",
       result::Ok("x").WithServerMessage("a<br><br>b<br>").Build(), std::nullopt, "x\n",
       "\na\n\nb\n\n\nOK\n\n"},
      {"error with server message", "text",
       result::Error(usererr::Error("e", usererr::ExitCode::Error)).WithServerMessage("s").Build(),
       std::nullopt, "", "e\n\ns\n\nERROR\n\n"},
      {"help hides the status", "text", result::Help("page").Build(), std::nullopt, "page\n", "\n"},
      {"cache warning", "text", result::Help("page").Build(), "/cache", "page\n",
       "\n" + kWarning + "\n\n"},
      {"cache warning before status", "text", failure("e", usererr::ExitCode::Canceled), "/cache",
       "", "e\n\n" + kWarning + "\n\nCANCELED\n\n"},
      // No folder could be found at all (no home folder): said so, not an
      // empty path.
      {"cache folder not found", "text", result::Ok("").Build(), "", "",
       "\nWarning:\n    Could not retrieve cache directory.\n"
       "    This might impact performance and usage of command autocompletion.\n\nOK\n\n"},
      {"no status word for other codes", "text", failure("e", static_cast<usererr::ExitCode>(5)),
       std::nullopt, "", "e\n\n\n"},
  };
  for (const auto& c : cases) {
    options::RunOptions.Format = c.format;
    printer::BufferStream out;
    printer::BufferStream err;
    int checks = 0;
    processResult(
        c.result,
        [&]() {
          ++checks;
          return c.cacheDir;
        },
        out, err);
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
    EXPECT_EQ(checks, 1) << c.name;
  }
  options::ResetForTest();
}

TEST(ProcessResultTest, FailedOutputIsAnError) {
  const struct {
    std::string name;
    std::string format;
    result::RunResult result;
    std::string err;
    int exitCode;
  } cases[] = {
      {"success becomes an error", "text", result::Ok("out").Build(),
       "Writing to standard output failed: No space left on device\n\nERROR\n\n", 1},
      {"also in JSON format", "json", result::Ok("{}").WithServerMessage("m").Build(),
       "Writing to standard output failed: No space left on device\n\nm\n\nERROR\n\n", 1},
      {"a failed run keeps its code", "text", failure("bad", usererr::ExitCode::Failed),
       "bad\nWriting to standard output failed: No space left on device\n\nFAILED\n\n", 2},
  };
  for (const auto& c : cases) {
    options::RunOptions.Format = c.format;
    printer::BufferStream out;
    out.FailWrites("No space left on device");
    printer::BufferStream err;
    EXPECT_EQ(processResult(c.result, {}, out, err), c.exitCode) << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
  }
  options::ResetForTest();
  printer::BufferStream out;
  printer::BufferStream err;
  EXPECT_EQ(processResult(failure("e", usererr::ExitCode::Canceled), {}, out, err), 3);
}

TEST(ProcessResultTest, ServerMessageLinesAreShownNotExecuted) {
  printer::BufferStream out;
  printer::BufferStream err;
  processResult(result::Ok("").WithServerMessage("\x1b]0;owned\x07<br>\x1b[2Jb").Build(), {}, out,
                err);
  EXPECT_EQ(err.str(), "\\u001b]0;owned\\u0007\n\\u001b[2Jb\n\nOK\n\n");
}

TEST(ProcessResultTest, StylingFollowsTheDestination) {
  theme::SetTheme("default");
  const result::RunResult r = result::Ok("\x1b[1mbold\x1b[0m").Build();
  printer::BufferStream plainOut;
  printer::BufferStream plainErr;
  processResult(r, {}, plainOut, plainErr);
  EXPECT_EQ(plainOut.str(), "bold\n");
  EXPECT_EQ(plainErr.str(), "\n✓ OK\n\n");
  printer::BufferStream termOut(theme::style::ColorProfile::TrueColor);
  printer::BufferStream termErr(theme::style::ColorProfile::ANSI16);
  processResult(r, {}, termOut, termErr);
  EXPECT_EQ(termOut.str(), "\x1b[1mbold\x1b[0m\n");
  EXPECT_EQ(termErr.str(), "\n\x1b[32m✓ OK\x1b[0m\n\n");
  theme::SetTheme("none");
}

// A completion answer is written exactly as it is: no line end, no status
// word, no health check (which would write into the cache folder).
TEST(ProcessResultTest, AnAnswerIsWrittenAsItIs) {
  printer::BufferStream out, err;
  bool checked = false;
  const CacheWarningDir check = [&]() -> std::optional<std::string> {
    checked = true;
    return "/nowhere";
  };
  EXPECT_EQ(processResult(result::Answer("a\nb").Build(), check, out, err), 0);
  EXPECT_EQ(out.str(), "a\nb");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(processResult(result::AnswerError("bad").Build(), check, out, err), 1);
  EXPECT_EQ(out.str(), "a\nb");
  EXPECT_EQ(err.str(), "bad");
  EXPECT_FALSE(checked);
  printer::BufferStream failing;
  failing.FailWrites("No space left on device");
  EXPECT_EQ(processResult(result::Answer("x").Build(), check, failing, err), 1);
}

}  // namespace
}  // namespace zorv::app
