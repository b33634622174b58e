#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/definition.h"
#include "run/context.h"
#include "support/result/result.h"

// The completion provider. The shell integration scripts run zorv with the
// words typed so far and one more argument, --autocomplete=init:SHELL (print
// the integration script) or --autocomplete=ac:1:SHELL:WORD (print the
// candidates for WORD, the partial word under the cursor). The provider
// takes that argument off the command line at start-up; start-up then
// decides which kind of word is being completed and calls one Show
// operation, whose run result main prints: an answer (result::Answer), the
// list on standard output without a final line feed and exit code 0, or an
// error message on standard error and exit code 1 (result::AnswerError).
namespace zorv::autocomplete {

class Provider {
 public:
  Provider() = default;
  Provider(std::string shellType, std::string wordToComplete)
      : isActive_(true),
        shellType_(std::move(shellType)),
        wordToComplete_(std::move(wordToComplete)) {}

  // Whether the command line carried a valid completion request.
  bool IsActive() const { return isActive_; }
  // Whether word is the word being completed.
  bool IsWordCompletionActive(std::string_view word) const { return word == wordToComplete_; }
  const std::string& ShellType() const { return shellType_; }

  // The actions (and unless hideOptions the option keys) containing action.
  // The catalogue is that of the run's configured server.
  result::RunResult ShowActionsAndOptions(const run::Context& ctx, std::string_view action,
                                          bool hideOptions) const;
  // The qualified types of the action containing typeWord; returns the
  // error result when there is no catalogue.
  result::RunResult ShowQualifiedTypes(const run::Context& ctx, std::string_view action,
                                       std::string_view typeWord) const;
  // The parameters not used by the remaining words.
  result::RunResult ShowParameters(const std::map<std::string, command::Parameter>& parameters,
                                   const std::vector<std::string>& words,
                                   bool isClientCommand) const;
  // Option keys or values for the option key the option parser rejected.
  result::RunResult ShowIncompleteOptionContinuations(std::string_view key) const;

  // Outside a completion request, with completion configured for a shell:
  // repairs the installations (errors are ignored).
  void Migrate(const run::Context& ctx) const;

 private:
  bool isActive_ = false;
  std::string shellType_;
  std::string wordToComplete_;
};

struct InitializedProvider {
  Provider provider;
  std::vector<std::string> words;  // the command line without completion arguments
  // Set when the argument is answered at once: the script of an init request
  // (exit code 0) or the error of an invalid argument (exit code 1).
  std::optional<result::RunResult> answer;
};

// Takes every completion argument off the words; the last one counts.
InitializedProvider InitProvider(const std::vector<std::string>& words);

}  // namespace zorv::autocomplete
