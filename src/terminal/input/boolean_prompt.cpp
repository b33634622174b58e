#include "storage/configuration/settings/settings.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"

namespace zorv::input {

usererr::Result<std::string> readBooleanPromptAnswer(std::string_view message, LineScanner& scanner,
                                                     std::string_view defaultValue) {
  Prompt prompt;
  prompt.Reader = ClearTextInputReader;
  prompt.PromptPrefix = std::string(message);
  prompt.DefaultValue = std::string(defaultValue);
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = false;
  return prompt.ProcessInput(scanner);
}

usererr::MaybeError readAndNormalizeBooleanPromptAnswer(std::string_view promptMessage,
                                                        std::string_view defaultValue) {
  LineScanner scanner = NewStdinScanner();
  usererr::Result<std::string> answer =
      readBooleanPromptAnswer(promptMessage, scanner, defaultValue);
  if (!answer) return answer.error();
  usererr::Result<bool> yes = configuration::settings::NormalizeBooleanValue(*answer);
  if (!yes) return usererr::NewFailure(localize::InputBooleanPromptAnswerNotBoolean, *answer);
  if (!*yes) return usererr::NewCanceledS("");
  return std::nullopt;
}

usererr::MaybeError BooleanPrompt(std::string_view promptMessage) {
  usererr::MaybeError error = readAndNormalizeBooleanPromptAnswer(promptMessage, "no");
  if (error) WriteStyledOutput("\n");
  return error;
}

}  // namespace zorv::input
