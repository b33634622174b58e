// Every shell's answer for candidates made of outside text. The input, split
// at NUL, gives the names of a simple list and, four texts at a time, the
// key (or, when the first byte says so, the value symbol of a positional
// parameter), value symbol and two description lines of parameters. Checked
// for bash, zsh, powershell and pwsh: a line per candidate; no character in
// any answer that a terminal would execute; a completion text that the shell
// takes as one word standing for itself (no unquoted metacharacter; for
// bash and zsh no field separator in it); PowerShell lines JSON objects whose
// decoded fields hold no control character either.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "autocomplete/candidates.h"
#include "fuzz_support.h"
#include "support/json/json.h"
#include "support/terminal/sanitize.h"

namespace {

using namespace zorv;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  for (;;) {
    const size_t end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether bash and zsh read the word as one word that stands for itself:
// every ASCII character outside letters, digits and "_-./:=@%+," is escaped
// by a backslash, and no control character is in it.
bool isQuotedForPosixShells(std::string_view word) {
  if (word == "''") return true;
  if (word.empty()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte >= 0x80 || isAsciiAlnum(c)) continue;
    if (std::string_view("_-./:=@%+,").find(c) != std::string_view::npos) continue;
    if (c != '\\' || i + 1 == word.size()) return false;
    const auto next = static_cast<unsigned char>(word[i + 1]);
    if (next < 0x20 || next >= 0x7f) return false;
    ++i;
  }
  return true;
}

// Whether PowerShell reads the word as one argument that stands for itself:
// plain characters only, or one single-quoted string in which every single
// quote (also U+2018 to U+201B) is doubled.
bool isQuotedForPowershell(std::string_view word) {
  if (word.empty()) return false;
  bool plain = true;
  for (const char c : word) {
    if (!isAsciiAlnum(c) && std::string_view("_-./:=+%").find(c) == std::string_view::npos)
      plain = false;
  }
  if (plain) return true;
  if (word.size() < 2 || word.front() != '\'' || word.back() != '\'') return false;
  const std::string_view inner = word.substr(1, word.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    size_t n = 0;
    if (inner[i] == '\'') {
      n = 1;
    } else if (i + 2 < inner.size() && inner[i] == '\xe2' && inner[i + 1] == '\x80' &&
               static_cast<unsigned char>(inner[i + 2]) >= 0x98 &&
               static_cast<unsigned char>(inner[i + 2]) <= 0x9b) {
      n = 3;
    }
    if (n == 0) continue;
    if (inner.substr(i + n, n) != inner.substr(i, n)) return false;
    i += 2 * n - 1;
  }
  return true;
}

bool noControls(std::string_view text, bool lineBreaksAllowed) {
  if (terminal::NeedsSanitizing(text)) return false;
  for (const char c : text) {
    if (c == '\t' || (c == '\n' && !lineBreaksAllowed)) return false;
  }
  return true;
}

void checkPosixAnswer(std::string_view answer, bool complex, size_t offered) {
  const std::vector<std::string_view> answerLines = lines(answer);
  ZORV_FUZZ_CHECK(answerLines.size() <= offered);
  for (const std::string_view line : answerLines) {
    ZORV_FUZZ_CHECK(noControls(line, false));
    const size_t bar = line.find('|');
    ZORV_FUZZ_CHECK(!complex || bar != std::string_view::npos);
    const std::string_view word = complex ? line.substr(0, bar) : line;
    ZORV_FUZZ_CHECK(complex || bar == std::string_view::npos);
    ZORV_FUZZ_CHECK(isQuotedForPosixShells(word));
  }
}

void checkPowershellAnswer(std::string_view answer, size_t offered) {
  const std::vector<std::string_view> answerLines = lines(answer);
  ZORV_FUZZ_CHECK(answerLines.size() == offered);
  for (const std::string_view line : answerLines) {
    ZORV_FUZZ_CHECK(noControls(line, false));
    usererr::Result<json::Value> parsed = json::Parse(line);
    ZORV_FUZZ_CHECK(parsed.ok());
    for (const char* field : {"CompletionText", "ListItemText", "Tooltip"}) {
      const json::Value* value = parsed->FindIgnoreCase(field);
      ZORV_FUZZ_CHECK(value != nullptr && value->IsString());
      // What ConvertFrom-Json hands to the shell.
      ZORV_FUZZ_CHECK(noControls(value->AsString(), std::string_view(field) == "Tooltip"));
    }
    ZORV_FUZZ_CHECK(isQuotedForPowershell(parsed->FindIgnoreCase("CompletionText")->AsString()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> texts = fuzz::SplitWords(fuzz::AsText(data + 1, size - 1), 24);
  std::map<std::string, command::Parameter> parameters;
  for (size_t i = 0; i + 3 < texts.size(); i += 4) {
    command::Parameter p;
    p.Index = static_cast<int>(i / 4);
    p.Positional = ((data[0] >> (i / 4 % 8)) & 1) != 0;
    if (!p.Positional) p.Keys = {texts[i]};
    p.Help.ValueSymbol = p.Positional ? texts[i] : texts[i + 1];
    p.Help.Description = {texts[i + 1], texts[i + 2], texts[i + 3]};
    parameters["p" + std::to_string(i)] = std::move(p);
  }
  for (const std::string shell : {"bash", "zsh", "powershell", "pwsh"}) {
    const bool powershell = shell == "powershell" || shell == "pwsh";
    const std::vector<autocomplete::completionItem> items =
        autocomplete::GetParameterItems(parameters, {}, false, powershell);
    const std::string simple = autocomplete::toOutput(shell, texts);
    const std::string complex = autocomplete::toComplexOutput(shell, items);
    if (powershell) {
      checkPowershellAnswer(simple, texts.size());
      checkPowershellAnswer(complex, items.size());
    } else {
      checkPosixAnswer(simple, false, texts.size());
      checkPosixAnswer(complex, true, items.size());
    }
  }
  return 0;
}
