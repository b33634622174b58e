#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/condition.h"

// The records of one command definition. Server commands and the client's
// own commands are described alike.
namespace zorv::command {

struct ParameterPrompt {
  std::string Message;  // may hold {parameter} placeholders
  bool operator==(const ParameterPrompt&) const = default;
};

struct ParameterHelp {
  bool Hidden = false;
  std::string ValueSymbol;
  std::vector<std::string> Description;
  bool operator==(const ParameterHelp&) const = default;
};

// One parameter of a command. The member initialisers are the values of keys
// that a document leaves out.
struct Parameter {
  bool Positional = false;
  std::vector<std::string> Keys{"--", "-"};
  std::string ArgumentMode = "direct";  // "direct", "file", "filePreferred"
  std::string Type = "string";          // "boolean", "json", "binary", others unchecked
  bool UseForAuthorization = false;
  std::string ContextValue;  // "{globalAccount}", "{setting.<key>}", ...
  std::optional<std::string> DefaultValue;
  std::optional<std::string> KeyOnlyValue;
  std::string Optionality = "mandatory";  // "mandatory", "optional", "constrained"
  std::optional<ParameterPrompt> Prompt;
  ParameterHelp Help;
  int Index = 0;
  bool operator==(const Parameter&) const = default;
};

struct Constraint {
  command::Condition Condition;
  std::string IfViolatedPrint;
  bool operator==(const Constraint&) const = default;
};

struct LabelAndQuery {
  std::string Label;
  std::string Query;
  bool operator==(const LabelAndQuery&) const = default;
};

struct Rendering {
  std::string Format;  // "text", "table", "object"; anything else prints the body
  std::string Text;
  std::string Rows;
  std::vector<LabelAndQuery> Columns;
  std::vector<LabelAndQuery> Properties;
  bool HideNullValues = false;
  bool operator==(const Rendering&) const = default;
};

// What the category of a response mapping entry makes of a run.
enum class CategoryKind {
  Success,  // every category but exactly "error" or "failed", usually empty
  Error,    // "error"
  Failed,   // "failed"
};

// The kind of a category text; exact, case-sensitive.
CategoryKind DecodeCategory(std::string_view category);

struct ResponseMappingEntry {
  std::vector<int> StatusCodes;
  std::string Category;                       // as written; "error" and "failed" fail the run
  CategoryKind Kind = CategoryKind::Success;  // decoded from Category
  std::vector<Rendering> Renderings;
  bool operator==(const ResponseMappingEntry&) const = default;
};

struct ResponseMappingCase {
  std::vector<Condition> Case;  // empty: the default case; only the first counts
  std::vector<ResponseMappingEntry> Response;

  // The first entry that lists the result code; an entry of category "error"
  // without renderings when none does.
  const ResponseMappingEntry& EntryFor(int resultCode) const;

  bool operator==(const ResponseMappingCase&) const = default;
};

struct WaitConfiguration {
  std::string Command;  // empty: the command offers no wait
  std::vector<int> SuccessStatusCodes;
  std::vector<int> ErrorStatusCodes;
  std::string OkBooleanQuery;
  std::string ErrorBooleanQuery;
  bool operator==(const WaitConfiguration&) const = default;
};

struct DescriptionAndLink {
  std::string Description;
  std::string Link;
  bool operator==(const DescriptionAndLink&) const = default;
};

struct Help {
  std::vector<std::string> Description;
  std::vector<std::string> Examples;
  bool Experimental = false;
  std::vector<DescriptionAndLink> FurtherDocumentation;
  bool Hidden = false;
  std::vector<std::string> SeeAlso;
  std::string Summary;
  std::vector<std::string> Tips;
  std::string Warning;
  bool operator==(const Help&) const = default;
};

// What the compatibility mode of a command allows.
enum class CompatibilityKind {
  Unrestricted,  // every mode but the three below, usually empty: no effect
  Compatible,    // "compatible": runs and shows the message
  NotSupported,  // "not-supported": blocked
  Discontinued,  // "discontinued": blocked and left out of command lists
};

// The kind of a compatibility mode text; exact, case-sensitive.
CompatibilityKind DecodeCompatibilityMode(std::string_view mode);

struct Compatibility {
  std::string Mode;  // as written; "discontinued", "not-supported", "compatible"
  CompatibilityKind Kind = CompatibilityKind::Unrestricted;  // decoded from Mode
  std::string Message;
  bool operator==(const Compatibility&) const = default;
};

// Tells whether a condition holds for the parameter values of one call.
using ConditionHolds = std::function<bool(const Condition&)>;

// One command.
struct Definition {
  std::map<std::string, Parameter> Parameters;
  std::vector<Constraint> OptionalityConstraints;
  std::vector<Constraint> ValueConstraints;
  std::vector<std::string> ParameterPriorities;
  std::vector<ResponseMappingCase> ResponseMappings;
  command::Compatibility Compatibility;
  command::Help Help;
  int Index = 0;
  command::WaitConfiguration WaitConfiguration;

  // The first case that is the default case or whose first condition holds;
  // an empty case (every answer unlisted) when there are no cases. Decoding
  // rejects server definitions with cases but no default case, so one that
  // no case matches is a programming error and aborts.
  const ResponseMappingCase& ResponseMappingCaseFor(const ConditionHolds& holds) const;

  bool operator==(const Definition&) const = default;
};

// True when the parameter is exactly "mandatory" and has no default value.
bool IsUserInputRequired(const Parameter& parameter);

}  // namespace zorv::command
