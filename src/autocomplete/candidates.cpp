#include "autocomplete/candidates.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "autocomplete/enablement/enablement.h"
#include "command/clientregistry/registry.h"
#include "storage/configuration/settings/settings.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"

namespace zorv::autocomplete {
namespace {

constexpr std::string_view kArgumentPrefix = "--autocomplete";
constexpr size_t kMinArgumentLength = 13;
constexpr std::string_view kInitPrefix = "init:";
constexpr std::string_view kCompletePrefix = "ac:";
constexpr long long kScriptVersion = 1;
constexpr size_t kTooltipGap = 2;

std::vector<std::string_view> splitAll(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (;;) {
    const size_t at = text.find(separator, begin);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(begin));
      return parts;
    }
    parts.push_back(text.substr(begin, at - begin));
    begin = at + 1;
  }
}

// The argument is shown with its control characters as "?", so that an
// escape sequence in it does not reach the terminal.
CompletionArgument invalid(const localize::Entry& entry, std::string_view field) {
  std::string shown(field);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  CompletionArgument a;
  a.errorText = localize::Sprintf(entry, shown);
  return a;
}

// The value of a decimal integer; nullopt for anything else.
std::optional<long long> decimal(std::string_view text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Every object type of the groups: calls visit(qualified type, commands).
template <typename F>
void forEachObjectType(const std::map<std::string, command::Group>& groups, F&& visit) {
  for (const auto& [groupName, group] : groups) {
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      visit(command::JoinQualifiedType(groupName, objectName), objectType.Commands);
    }
  }
}

std::vector<std::string> sorted(const std::set<std::string>& items) {
  return {items.begin(), items.end()};
}

// Outside text as one field of an answer line: made safe for the terminal
// like every text from the server (controls, bidirectional controls and C1
// bytes written visibly as \uXXXX or \xNN), and line breaks and tabs shown
// as spaces so that it stays one field of one line.
std::string printable(std::string_view text) {
  std::string out = terminal::SanitizeText(text);
  for (char& c : out) {
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  }
  return out;
}

// A tooltip whose line breaks separate lines: each line printable.
std::string printableLines(std::string_view text) {
  const std::vector<std::string_view> lines = splitAll(text, '\n');
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += printable(lines[i]);
  }
  return out;
}

// The scripts of bash and zsh take a line's completion text up to its first
// "|", so a candidate holding one cannot be offered whole; it is left out.
bool fitsPosixLine(std::string_view completionText) {
  return completionText.find('|') == std::string_view::npos;
}

bool isPowershell(std::string_view shellType) {
  return shellType == "powershell" || shellType == "pwsh";
}

// A JSON string's content: the text with the writer's escapes, without the
// quotes; invalid UTF-8 becomes U+FFFD.
std::string jsonContent(std::string_view text) {
  std::string quoted = json::Quote(text, false);
  return quoted.substr(1, quoted.size() - 2);
}

// A character that bash and zsh take as itself in a word: letters, digits,
// a few punctuation marks and every byte of a multi-byte character.
bool isPlainForPosixShells(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-./:=@%+,").find(c) != std::string_view::npos;
}

// A character that PowerShell takes as itself in a bare argument.
bool isPlainForPowershell(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-./:=+%").find(c) != std::string_view::npos;
}

// The UTF-8 forms of the characters PowerShell reads as single quotes
// besides the apostrophe: U+2018 to U+201B.
bool isPowershellSingleQuoteAt(std::string_view text, size_t i) {
  return i + 2 < text.size() && text[i] == '\xe2' && text[i + 1] == '\x80' &&
         static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
         static_cast<unsigned char>(text[i + 2]) <= 0x9b;
}

}  // namespace

std::string QuoteForShell(std::string_view shellType, std::string_view text) {
  // fish escapes a candidate itself when it inserts it.
  if (shellType == "fish") return std::string(text);
  if (isPowershell(shellType)) {
    if (!text.empty() && std::ranges::all_of(text, isPlainForPowershell)) return std::string(text);
    // In single quotes only a single quote is special; it is doubled.
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\'') {
        out += "''";
      } else if (isPowershellSingleQuoteAt(text, i)) {
        out.append(text.substr(i, 3)).append(text.substr(i, 3));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out + "'";
  }
  if (text.empty()) return "''";
  std::string out;
  for (const char c : text) {
    if (!isPlainForPosixShells(c)) out += '\\';
    out += c;
  }
  return out;
}

namespace {

// The fields are made printable before they are JSON-escaped, so that no
// escape in the line stands for a control character (a JSON reader would
// turn \u001b back into ESC); only the tooltip's line breaks stay.
std::string powershellLine(std::string_view shellType, std::string_view completion,
                           std::string_view list, std::string_view tooltip) {
  return "{\"CompletionText\":\"" + jsonContent(QuoteForShell(shellType, printable(completion))) +
         "\",\"ListItemText\":\"" + jsonContent(printable(list)) + "\",\"Tooltip\":\"" +
         jsonContent(printableLines(tooltip)) + "\"}";
}

size_t codePoints(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

// The description as one tooltip: lines joined by the separator, double
// quotes escaped unless raw.
std::string helpDescriptionToTooltip(const std::vector<std::string>& description, bool raw) {
  std::string out;
  for (size_t i = 0; i < description.size(); ++i) {
    if (i > 0) out += raw ? "\n" : "\\n";
    for (const char c : description[i]) {
      if (c == '"' && !raw)
        out += "\\\"";
      else
        out.push_back(c);
    }
  }
  return out;
}

// A key is used by a word that is the key, or the key with "=" and a value.
bool parameterUsedOnCommandLine(const command::Parameter& parameter,
                                const std::vector<std::string>& words) {
  return std::ranges::any_of(parameter.Keys, [&](const std::string& key) {
    return std::ranges::any_of(words, [&](const std::string& word) {
      return word == key || (word.size() > key.size() && word.compare(0, key.size(), key) == 0 &&
                             word[key.size()] == '=');
    });
  });
}

}  // namespace

bool IsCompletionArgument(std::string_view word) {
  return word.size() > kMinArgumentLength &&
         word.substr(0, kArgumentPrefix.size()) == kArgumentPrefix;
}

CompletionArgument ParseCompletionArgument(std::string_view word) {
  const size_t equals = word.find('=');
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
  const auto& shells = enablement::AutocompleteShellMap();
  if (value.size() >= kInitPrefix.size() && value.substr(0, kInitPrefix.size()) == kInitPrefix) {
    const std::vector<std::string_view> fields = splitAll(value, ':');
    if (const auto shell = shells.find(fields[1]); shell != shells.end()) {
      CompletionArgument a;
      a.kind = CompletionArgument::Kind::Init;
      a.shellType = shell->second.ShellType;
      a.script = shell->second.Command;
      return a;
    }
  }
  if (value.substr(0, kCompletePrefix.size()) != kCompletePrefix) {
    return invalid(localize::AutocompleteErrorInvalidAutocompleteParameter, value);
  }
  // ac:VERSION:SHELL[:WORD], the word being the whole rest.
  std::vector<std::string_view> fields;
  std::string_view rest = value;
  for (int i = 0; i < 3; ++i) {
    const size_t colon = rest.find(':');
    fields.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) {
      rest = {};
      break;
    }
    rest = rest.substr(colon + 1);
    if (i == 2) fields.push_back(rest);
  }
  const std::optional<long long> version = fields.size() < 2 ? std::nullopt : decimal(fields[1]);
  if (!version) return invalid(localize::AutocompleteErrorInvalidAutocompleteParameter, value);
  if (*version != kScriptVersion)
    return invalid(localize::AutocompleteUnknownScriptVersion, fields[1]);
  if (fields.size() < 3)
    return invalid(localize::AutocompleteErrorInvalidAutocompleteParameter, value);
  const auto shell = shells.find(fields[2]);
  if (shell == shells.end()) return invalid(localize::AutocompleteUnknownShellType, fields[2]);
  CompletionArgument a;
  a.kind = CompletionArgument::Kind::Complete;
  a.shellType = shell->second.ShellType;
  if (fields.size() > 3) a.wordToComplete = std::string(fields[3]);
  return a;
}

std::vector<std::string> GetActionsAndOptions(const command::Metadata* metadata,
                                              std::string_view word, bool hideOptions) {
  std::set<std::string> names;
  const auto collect = [&](const std::map<std::string, command::Group>& groups) {
    forEachObjectType(groups, [&](const std::string&, const auto& commands) {
      for (const auto& [action, cmd] : commands) {
        if (!cmd.Hidden() && action.find(word) != std::string::npos) names.insert(action);
      }
    });
  };
  if (metadata != nullptr) collect(metadata->Groups);
  collect(clientcommands::GetClientCommands().Groups);
  if (!hideOptions) {
    for (const auto& [key, help] : options::KeyToHelp()) {
      if (key.find(word) != std::string::npos) names.insert(key);
    }
  }
  return sorted(names);
}

std::vector<std::string> GetQualifiedTypes(const command::Metadata* metadata,
                                           std::string_view action, std::string_view word) {
  std::set<std::string> types;
  const auto collect = [&](const std::map<std::string, command::Group>& groups) {
    forEachObjectType(groups, [&](const std::string& qualifiedType, const auto& commands) {
      const auto cmd = commands.find(std::string(action));
      if (cmd == commands.end() || cmd->second.Hidden() || qualifiedType.empty()) return;
      if (qualifiedType.find(word) != std::string::npos) types.insert(qualifiedType);
    });
  };
  if (metadata != nullptr) collect(metadata->Groups);
  collect(clientcommands::GetClientCommands().Groups);
  return sorted(types);
}

std::vector<std::string> GetOptionContinuations(std::string_view key) {
  // A path and a jq expression have no candidates.
  if (key == "--config" || key == "--jq") return {};
  if (key == "--format") return configuration::settings::Format.AllowedEnumValues();
  std::set<std::string> keys;
  for (const auto& [option, help] : options::KeyToHelp()) {
    if (option.find(key) != std::string::npos) keys.insert(option);
  }
  return sorted(keys);
}

std::vector<completionItem> GetParameterItems(
    const std::map<std::string, command::Parameter>& parameters,
    const std::vector<std::string>& words, bool isClientCommand, bool rawTooltips) {
  std::vector<const command::Parameter*> ordered;
  for (const auto& [name, parameter] : parameters) ordered.push_back(&parameter);
  std::ranges::stable_sort(ordered, {}, &command::Parameter::Index);
  std::vector<completionItem> items;
  for (const command::Parameter* p : ordered) {
    if (p->Help.Hidden) continue;
    if (p->Positional ? !words.empty() : parameterUsedOnCommandLine(*p, words)) continue;
    completionItem item;
    if (p->Positional) {
      item.completionText = p->Help.ValueSymbol;
      item.listItemText = p->Help.ValueSymbol;
    } else if (!p->Keys.empty()) {
      item.completionText = p->Keys.front();
      item.listItemText = p->Keys.front() + " " + p->Help.ValueSymbol;
    }
    if (item.completionText.empty()) continue;
    std::string tooltip = helpDescriptionToTooltip(p->Help.Description, rawTooltips);
    if (!command::IsUserInputRequired(*p)) {
      tooltip = localize::Sprintf(localize::ClientcommandsHelpOptional) + " " + tooltip;
    }
    if (!p->ContextValue.empty() && !isClientCommand) {
      tooltip += " " + localize::Sprintf(localize::AutocompleteParamWithTargetRefOptional,
                                         p->Help.ValueSymbol);
    }
    item.tooltip = std::move(tooltip);
    items.push_back(std::move(item));
  }
  return items;
}

std::string toOutput(std::string_view shellType, const std::vector<std::string>& items) {
  std::vector<std::string> lines;
  for (const std::string& item : items) {
    if (shellType == "fish") {
      lines.push_back(printable(item));
    } else if (isPowershell(shellType)) {
      lines.push_back(powershellLine(shellType, item, item, item));
    } else if (fitsPosixLine(item)) {
      lines.push_back(QuoteForShell(shellType, printable(item)));
    }
  }
  return joinLines(lines);
}

std::string toComplexOutput(std::string_view shellType, const std::vector<completionItem>& items) {
  std::vector<std::string> lines;
  if (isPowershell(shellType)) {
    for (const completionItem& item : items) {
      lines.push_back(
          powershellLine(shellType, item.completionText, item.listItemText, item.tooltip));
    }
    return joinLines(lines);
  }
  // fish: "candidate<TAB>description"; tabs and line breaks of either field
  // are spaces, so a line is one candidate.
  if (shellType == "fish") {
    for (const completionItem& item : items) {
      lines.push_back(printable(item.completionText) + "\t" + printable(item.tooltip));
    }
    return joinLines(lines);
  }
  std::vector<const completionItem*> shown;
  for (const completionItem& item : items) {
    if (fitsPosixLine(item.completionText)) shown.push_back(&item);
  }
  if (shellType == "zsh") {
    for (const completionItem* item : shown) {
      lines.push_back(QuoteForShell(shellType, printable(item->completionText)) + "|" +
                      printable(item->tooltip));
    }
    return joinLines(lines);
  }
  std::vector<std::string> lists;
  size_t width = 0;
  for (const completionItem* item : shown) {
    lists.push_back(printable(item->listItemText));
    width = std::max(width, codePoints(lists.back()));
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    lines.push_back(QuoteForShell(shellType, printable(shown[i]->completionText)) + "|" + lists[i] +
                    std::string(width + kTooltipGap - codePoints(lists[i]), ' ') +
                    printable(shown[i]->tooltip));
  }
  return joinLines(lines);
}

}  // namespace zorv::autocomplete
