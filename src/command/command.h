#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command/definition.h"
#include "command/padded_text.h"
#include "support/usererr/usererr.h"

namespace zorv::command {

// The parts of a definition that lists of commands need (help pages,
// completion, suggestions), read while a catalogue is loaded.
struct CommandSummary {
  bool Hidden = false;            // Help.Hidden
  bool Experimental = false;      // Help.Experimental
  std::string Summary;            // Help.Summary
  int Index = 0;                  // Index
  std::string CompatibilityMode;  // Compatibility.Mode
  bool operator==(const CommandSummary&) const = default;
};

// One action of an object type. A catalogue read from the cache keeps each
// definition as its document text and decodes it when it is first asked
// for, so a run pays only for the commands it uses; the summary is at hand
// without decoding. Copies share the decoded definition.
class Command {
 public:
  // An empty definition.
  Command();
  // A decoded definition (catalogues built in code convert implicitly).
  Command(Definition definition);  // NOLINT(google-explicit-constructor)
  // A definition still in document form: `text` is the definition's JSON
  // object, `summary` what was read from it already.
  static Command Undecoded(PaddedText text, CommandSummary summary);

  // Help.Hidden, Help.Experimental, Help.Summary, Index,
  // Compatibility.Mode and Compatibility.Kind, without decoding the
  // definition.
  bool Hidden() const;
  bool Experimental() const;
  const std::string& Summary() const;
  int Index() const;
  const std::string& CompatibilityMode() const;
  CompatibilityKind Compatibility() const;

  // The definition's document text while it is not decoded yet; nothing for
  // a decoded definition or one given in code.
  std::optional<std::string_view> DocumentText() const;

  // The definition, decoded on first use. A definition in a damaged
  // document gives the decoding error (every time it is asked for).
  usererr::Result<const Definition*> Get() const;
  // The definition of a command still in document form decoded once for
  // the caller, without keeping it (writing a whole catalogue decodes each
  // definition in turn and needs none of them afterwards); a decoded one
  // copied. The decoding error as Get gives it.
  usererr::Result<Definition> DecodeWithoutKeeping() const;

  // The definition for changing it in code; this command stops sharing it
  // with its copies. One that does not decode is replaced by an empty one.
  Definition& Edit();

  // Equal definitions; a definition that does not decode equals one with
  // the same text only.
  bool operator==(const Command& other) const;

  struct State;

 private:
  explicit Command(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zorv::command
