#include "support/options/options.h"

#include <algorithm>

#include "support/localize/localize.h"
#include "support/text/utf8.h"

namespace zorv::options {

Options RunOptions;

namespace {

ParseResult failure(std::string key, std::string text) {
  ParseResult r;
  r.failedKey = std::move(key);
  r.errorText = std::move(text);
  return r;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::optional<std::string> NormalizeFormat(std::string_view value) {
  for (std::string_view format : kFormats) {
    if (equalsIgnoringCase(format, value)) return std::string(format);
  }
  return std::nullopt;
}

ParseResult parseOptions(command::lexer::Lexer& lex) {
  Options o;
  // A trailing "--help" asks for help on what precedes it; the word stays for
  // the readers of the line, which ignore it.
  if (lex.LastIsHelp()) o.Help = true;

  while (std::optional<std::string> key = lex.PopKey()) {
    if (*key == "--help") {
      // "all" never begins with a dash, so it may always be taken as a value.
      if (lex.PeekFirst() == "all") {
        lex.PopValue();
        o.HelpAll = true;
      } else {
        o.Help = true;
      }
    } else if (*key == "--help-all") {
      o.HelpAll = true;
    } else if (*key == "--info") {
      o.Info = true;
    } else if (*key == "--verbose") {
      o.Verbose = true;
    } else if (*key == "--version") {
      o.Version = true;
    } else if (*key == "--config") {
      // A mandatory value is the next word if it may be taken as a value: it
      // followed an equals sign, or it does not begin with a dash. It may be
      // empty ("--config=").
      std::optional<std::string> value = lex.PopValue();
      if (!value) return failure(*key, localize::Sprintf(localize::OptionsMissingValue));
      o.Config = std::move(*value);
    } else if (*key == "--format") {
      std::optional<std::string> value = lex.PopValue();
      if (!value) return failure(*key, localize::Sprintf(localize::OptionsMissingValue));
      std::optional<std::string> format = NormalizeFormat(*value);
      if (!format) {
        return failure(*key, localize::Sprintf(localize::OptionsUnsupportedFormat, *value));
      }
      o.Format = std::move(*format);
    } else if (*key == "--jq") {
      // The expression is outside text handed to the query engine; an empty
      // one would silently print the answer unfiltered.
      std::optional<std::string> value = lex.PopValue();
      if (!value || value->empty()) {
        return failure(*key, localize::Sprintf(localize::OptionsMissingValue));
      }
      if (!text::IsValidUtf8(*value)) {
        return failure(*key, localize::Sprintf(localize::OptionsInvalidUtf8Value));
      }
      o.Jq = std::move(*value);
    } else {
      return failure(*key, localize::Sprintf(localize::OptionsUnknownOption));
    }
  }

  // The filter reads the answer as "--format json" prints it, whatever
  // format was asked for besides.
  if (!o.Jq.empty()) o.Format = "json";
  // Nothing but options (or nothing at all) shows the info page.
  if (lex.Empty() && !o.Help && !o.Info) o.Info = true;
  ParseResult r;
  r.options = std::move(o);
  return r;
}

ParseResult InitOptions(command::lexer::Lexer& lex) {
  ParseResult r = parseOptions(lex);
  RunOptions = r.options;
  return r;
}

bool ApplyHelpActionWord(command::lexer::Lexer& lex) {
  if (lex.PeekFirst() != kHelpActionWord) return false;
  lex.PopValue();
  if (lex.PeekFirst() == "all") {
    lex.PopValue();
    RunOptions.HelpAll = true;
  } else if (lex.PeekFirst() == kHelpActionWord) {
    lex.PopValue();
  }
  RunOptions.Help = true;
  return true;
}

void MergeFromConfiguration(bool verboseSetting, const std::string& formatSetting) {
  if (!RunOptions.Verbose) RunOptions.Verbose = verboseSetting;
  if (RunOptions.Format.empty()) RunOptions.Format = formatSetting;
}

const std::map<std::string, std::string>& KeyToHelp() {
  static const std::map<std::string, std::string> help{
      {"--version", localize::Sprintf(localize::OptionsHelpVersion)},
      {"--help", localize::Sprintf(localize::OptionsHelpHelp)},
      {"--config", localize::Sprintf(localize::OptionsHelpConfig)},
      {"--info", localize::Sprintf(localize::OptionsHelpInfo)},
      {"--verbose", localize::Sprintf(localize::OptionsHelpVerbose)},
      {"--format", localize::Sprintf(localize::OptionsHelpFormat)},
      {"--jq", localize::Sprintf(localize::OptionsHelpJq)},
  };
  return help;
}

void ResetForTest() { RunOptions = Options{}; }

}  // namespace zorv::options
