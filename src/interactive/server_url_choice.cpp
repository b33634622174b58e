#include "interactive/server_url_choice.h"

#include <algorithm>

#include "interactive/numbered_selection.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::interactive {
namespace {

input::Prompt serverUrlPrompt(const std::string& serverUrl) {
  input::Prompt prompt;
  prompt.Reader = input::ClearTextInputReader;
  prompt.PromptPrefix = localize::Sprintf(localize::LoginConsolePromptServerurl);
  prompt.DefaultValue = serverUrl;
  prompt.MissingValueMessage =
      localize::Sprintf(localize::LoginConsolePromptNoCliServerUrlProvided);
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = false;
  prompt.AnsweringParameter = "--url";
  return prompt;
}

// The line that tells what to answer after an integer that names no option.
// Without options there is no range to name, so the answer is called what it
// was taken for: a server URL that is not valid.
std::string invalidAnswerHint(const std::vector<std::string>& options, const std::string& answer) {
  if (options.empty()) return localize::Sprintf(localize::LoginErrorUrlInvalid, answer);
  return localize::Sprintf(localize::LoginSelectNumberRange, 1, options.size());
}

}  // namespace

std::vector<std::string> ServerUrlOptionLines(const std::vector<std::string>& options) {
  if (options.empty()) return {};
  std::vector<std::string> lines{localize::Sprintf(localize::LoginSelectServerUrl)};
  const size_t width = makeSelectionEntry(static_cast<int>(options.size())).size();
  for (size_t i = 0; i < options.size(); ++i) {
    lines.push_back(EntryLine(makeSelectionEntry(static_cast<int>(i + 1)), width, options[i]));
  }
  return lines;
}

std::optional<std::string> JudgeServerUrlAnswer(const std::vector<std::string>& options,
                                                const std::string& answer) {
  const std::optional<long long> number = ParseDecimalInteger(answer);
  if (!number) return answer;
  if (*number < 1 || *number > static_cast<long long>(options.size())) return std::nullopt;
  return options[static_cast<size_t>(*number - 1)];
}

usererr::Result<SelectionAnswer> readSelectionOrCustomInput(const std::vector<std::string>& options,
                                                            const std::string& serverUrl) {
  usererr::Result<std::string> answer = readPromptInput(serverUrlPrompt(serverUrl));
  if (!answer) return answer.error();
  std::optional<std::string> chosen = JudgeServerUrlAnswer(options, *answer);
  return SelectionAnswer{std::move(*answer), std::move(chosen)};
}

usererr::Result<std::string> selectIndexOrCustomURL(const std::vector<std::string>& options,
                                                    const std::string& serverUrl) {
  for (;;) {
    usererr::Result<SelectionAnswer> judged = readSelectionOrCustomInput(options, serverUrl);
    if (!judged) return judged.error();
    if (judged->chosen) return *judged->chosen;
    printer::Fprintln(printer::Console(), "");
    printer::Fprintln(printer::Console(), invalidAnswerHint(options, judged->answer));
  }
}

usererr::Result<std::string> SelectServerUrl(std::vector<std::string>& trustedURLs,
                                             const std::string& serverUrl,
                                             const std::string& defaultURL) {
  std::sort(trustedURLs.begin(), trustedURLs.end());
  std::vector<std::string> options;
  if (!trustedURLs.empty()) {
    options.push_back(defaultURL);
    options.insert(options.end(), trustedURLs.begin(), trustedURLs.end());
  }
  for (const std::string& line : ServerUrlOptionLines(options)) {
    printer::Fprintln(printer::Console(), line);
  }
  return selectIndexOrCustomURL(options, serverUrl);
}

}  // namespace zorv::interactive
