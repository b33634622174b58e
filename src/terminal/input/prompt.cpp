#include <utf8proc.h>

#include "support/secrets/secrets.h"
#include "support/terminal/sanitize.h"
#include "support/text/utf8.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/printer/printer.h"

namespace zorv::input {

namespace {

constexpr char kPromptMark[] = "> ";

bool isSpace(utf8proc_int32_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200a;
  }
}

// The length of the white space character that starts at `i`, or 0.
size_t spaceAt(std::string_view text, size_t i) {
  utf8proc_int32_t c = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                  static_cast<utf8proc_ssize_t>(text.size() - i), &c);
  return n > 0 && isSpace(c) ? static_cast<size_t>(n) : 0;
}

std::string trimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t n = spaceAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  size_t end = text.size();
  while (end > begin) {
    const size_t start = text::PreviousCharacterStart(text, end, begin);
    if (spaceAt(text.substr(0, end), start) != end - start) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string StylePrompt(std::string_view text) {
  return printer::Simple(std::string(text)).Prompt().String();
}

void WriteStyledOutput(std::string_view text) { printer::Fprint(printer::Console(), text); }

usererr::Result<std::string> Prompt::ProcessInput(LineScanner& scanner) const {
  // The question, the default in brackets when there is one, and the mark.
  // The question may come from the server's catalogue: shown, never executed.
  const std::string text = terminal::SanitizeText(
      DefaultValue.empty() ? PromptPrefix + kPromptMark
                           : PromptPrefix + " [" + DefaultValue + "]" + kPromptMark);
  if (checkAndgetTerminalHandleForInput()) HoldInterrupts();
  WriteStyledOutput(StylePrompt(text));
  usererr::Result<std::string> line = Reader(scanner);
  ReleaseInterrupts(false);
  if (!line) {
    if (AnsweringParameter.empty() || StdinIsConsole()) return line.error();
    return WithTip(line.error(), localize::InputTipUnattendedParameter, AnsweringParameter);
  }
  // The answer may be a password: it is handed on in the buffer it came in,
  // and a buffer left behind by trimming is wiped.
  std::string answer = std::move(line.value());
  if (answer.empty()) answer = DefaultValue;
  if (!answer.empty() || AllowEmptyValue) {
    if (!DoTrim) return answer;
    std::string trimmed = trimSpace(answer);
    secrets::Wipe(answer);
    return trimmed;
  }
  if (!MissingValueMessage.empty()) return usererr::NewCanceledS(MissingValueMessage);
  return usererr::NewCanceled(localize::InputErrorEmptyValue);
}

bool StdinIsConsole() { return checkAndgetTerminalHandleForInput().has_value(); }

usererr::MaybeError convertInputError(const std::optional<ReadFailure>& failure) {
  if (!failure) return std::nullopt;
  if (failure->endOfInput) return usererr::NewCanceledS("");
  return usererr::NewError(localize::InputErrorReadingFailed, failure->text);
}

}  // namespace zorv::input
