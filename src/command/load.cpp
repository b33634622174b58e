#include "command/load.h"

#include <simdjson.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "command/decoding.h"
#include "support/localize/localize.h"

namespace zorv::command {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// Deeper nesting than this is refused rather than followed: the decoder
// descends by recursion. The parser keeps a slot for each open container up
// to its own limit (the root value is depth 1), so a container may be opened
// only below that limit; the count is checked before the container is opened.
constexpr int kMaxDepth = static_cast<int>(simdjson::DEFAULT_MAX_DEPTH) - 1;

// Reads catalogue documents with the on-demand parser, in the order of the
// text. Values of unknown keys are checked to be JSON and passed over.
class Decoder {
 public:
  // With `requireDefaultCase`, a definition with response mapping cases
  // must have one without condition: the run of a command relies on one.
  // `text` is the whole document for a catalogue read lazily.
  Decoder(od::document& document, const PaddedText& text, bool requireDefaultCase)
      : document_(document), text_(text), requireDefaultCase_(requireDefaultCase) {}

  // The reason of a failure found by the decoder itself rather than the
  // parser.
  const std::string& Reason() const { return reason_; }

  // The place of a failure, innermost element first; filled while the error
  // travels up.
  const std::vector<std::string>& Path() const { return path_; }

  // The document root of a catalogue read lazily.
  error_code metadata(od::object& root, Metadata& out) {
    Nesting nesting(depth_);
    return fields(root, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "ETag")) return decode(value, out.ETag);
      if (KeyIs(key, "ServerVersion")) return decode(value, out.ServerVersion);
      if (KeyIs(key, "Groups")) return decode(value, out.Groups);
      return skip(value);
    });
  }

  // The document root of one definition.
  error_code definition(od::object& root, Definition& out) {
    Nesting nesting(depth_);
    ZORV_TRY(definitionMembers(root, out));
    return checkDefaultCase(out);
  }

  error_code decode(od::value v, std::string& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    std::string_view s;
    ZORV_TRY(v.get_string().get(s));
    out.assign(s);
    return SUCCESS;
  }

  error_code decode(od::value v, bool& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    return v.get_bool().get(out);
  }

  error_code decode(od::value v, int& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    int64_t n = 0;
    ZORV_TRY(v.get_int64().get(n));
    return NarrowToInt(n, out);
  }

  template <typename T>
  error_code decode(od::value v, std::optional<T>& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) {
      out.reset();
      return SUCCESS;
    }
    if (!out) out.emplace();
    return decode(v, *out);
  }

  template <typename T>
  error_code decode(od::value v, std::vector<T>& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    out.clear();
    if (isNull) return SUCCESS;
    Nesting nesting(depth_);
    if (nesting.TooDeep()) return simdjson::DEPTH_ERROR;
    od::array array;
    ZORV_TRY(v.get_array().get(array));
    for (auto element : array) {
      od::value item;
      ZORV_TRY(element.get(item));
      if (error_code e = decode(item, out.emplace_back())) {
        path_.push_back(std::to_string(out.size() - 1));
        return e;
      }
    }
    return SUCCESS;
  }

  template <typename T>
  error_code decode(od::value v, std::map<std::string, T>& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    out.clear();
    if (isNull) return SUCCESS;
    Nesting nesting(depth_);
    if (nesting.TooDeep()) return simdjson::DEPTH_ERROR;
    od::object object;
    ZORV_TRY(v.get_object().get(object));
    for (auto member : object) {
      std::string_view key;
      ZORV_TRY(keyOf(member, key));
      std::string name(key);
      od::value value;
      ZORV_TRY(member.value().get(value));
      T item{};
      if (error_code e = decode(value, item)) {
        path_.push_back(PointerToken(name));
        return e;
      }
      // Documents written by this program list names in ascending order, so
      // the end is the right place in the common case.
      out.insert_or_assign(out.end(), std::move(name), std::move(item));
    }
    return SUCCESS;
  }

  error_code decode(od::value v, ConditionRef& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) {
      out.reset();
      return SUCCESS;
    }
    Condition condition;
    ZORV_TRY(decode(v, condition));
    out = std::make_shared<const Condition>(std::move(condition));
    return SUCCESS;
  }

  error_code decode(od::value v, ParameterSetCondition& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Name")) return decode(value, out.Name);
      return skip(value);
    });
  }

  error_code decode(od::value v, ParameterEqualsCondition& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Name")) return decode(value, out.Name);
      if (KeyIs(key, "Value")) return decode(value, out.Value);
      return skip(value);
    });
  }

  error_code decode(od::value v, OneOfCondition& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "SubConditions")) return decode(value, out.SubConditions);
      return skip(value);
    });
  }

  error_code decode(od::value v, AtMostOneOfCondition& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "SubConditions")) return decode(value, out.SubConditions);
      return skip(value);
    });
  }

  error_code decode(od::value v, NotCondition& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "SubCondition")) return decode(value, out.SubCondition);
      return skip(value);
    });
  }

  template <typename Binary>
  error_code decodeBinary(od::value v, Binary& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "LHS")) return decode(value, out.LHS);
      if (KeyIs(key, "RHS")) return decode(value, out.RHS);
      return skip(value);
    });
  }
  error_code decode(od::value v, AndCondition& out) { return decodeBinary(v, out); }
  error_code decode(od::value v, OrCondition& out) { return decodeBinary(v, out); }

  error_code decode(od::value v, Condition& out) {
    std::optional<ParameterSetCondition> parameterSet;
    std::optional<ParameterEqualsCondition> parameterEquals;
    std::optional<OneOfCondition> oneOf;
    std::optional<NotCondition> notCondition;
    std::optional<AndCondition> andCondition;
    std::optional<OrCondition> orCondition;
    std::optional<AtMostOneOfCondition> atMostOneOf;
    ZORV_TRY(record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "ParameterSet")) return decode(value, parameterSet);
      if (KeyIs(key, "ParameterEquals")) return decode(value, parameterEquals);
      if (KeyIs(key, "OneOf")) return decode(value, oneOf);
      if (KeyIs(key, "Not")) return decode(value, notCondition);
      if (KeyIs(key, "And")) return decode(value, andCondition);
      if (KeyIs(key, "Or")) return decode(value, orCondition);
      if (KeyIs(key, "AtMostOneOf")) return decode(value, atMostOneOf);
      return skip(value);
    }));
    if (parameterSet) {
      out.node = std::move(*parameterSet);
    } else if (parameterEquals) {
      out.node = std::move(*parameterEquals);
    } else if (oneOf) {
      out.node = std::move(*oneOf);
    } else if (notCondition) {
      out.node = std::move(*notCondition);
    } else if (andCondition) {
      out.node = std::move(*andCondition);
    } else if (orCondition) {
      out.node = std::move(*orCondition);
    } else if (atMostOneOf) {
      out.node = std::move(*atMostOneOf);
    }
    return SUCCESS;
  }

  error_code decode(od::value v, ParameterPrompt& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Message")) return decode(value, out.Message);
      return skip(value);
    });
  }

  error_code decode(od::value v, ParameterHelp& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Hidden")) return decode(value, out.Hidden);
      if (KeyIs(key, "ValueSymbol")) return decode(value, out.ValueSymbol);
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      return skip(value);
    });
  }

  error_code decode(od::value v, Parameter& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Positional")) return decode(value, out.Positional);
      if (KeyIs(key, "Keys")) return decode(value, out.Keys);
      if (KeyIs(key, "ArgumentMode")) return decode(value, out.ArgumentMode);
      if (KeyIs(key, "Type")) return decode(value, out.Type);
      if (KeyIs(key, "UseForAuthorization")) return decode(value, out.UseForAuthorization);
      if (KeyIs(key, "ContextValue")) return decode(value, out.ContextValue);
      if (KeyIs(key, "DefaultValue")) return decode(value, out.DefaultValue);
      if (KeyIs(key, "KeyOnlyValue")) return decode(value, out.KeyOnlyValue);
      if (KeyIs(key, "Optionality")) return decode(value, out.Optionality);
      if (KeyIs(key, "Prompt")) return decode(value, out.Prompt);
      if (KeyIs(key, "Help")) return decode(value, out.Help);
      if (KeyIs(key, "Index")) return decode(value, out.Index);
      return skip(value);
    });
  }

  error_code decode(od::value v, Constraint& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Condition")) return decode(value, out.Condition);
      if (KeyIs(key, "IfViolatedPrint")) return decode(value, out.IfViolatedPrint);
      return skip(value);
    });
  }

  error_code decode(od::value v, LabelAndQuery& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Label")) return decode(value, out.Label);
      if (KeyIs(key, "Query")) return decode(value, out.Query);
      return skip(value);
    });
  }

  error_code decode(od::value v, Rendering& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Format")) return decode(value, out.Format);
      if (KeyIs(key, "Text")) return decode(value, out.Text);
      if (KeyIs(key, "Rows")) return decode(value, out.Rows);
      if (KeyIs(key, "Columns")) return decode(value, out.Columns);
      if (KeyIs(key, "Properties")) return decode(value, out.Properties);
      if (KeyIs(key, "HideNullValues")) return decode(value, out.HideNullValues);
      return skip(value);
    });
  }

  error_code decode(od::value v, ResponseMappingEntry& out) {
    ZORV_TRY(record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "StatusCodes")) return decode(value, out.StatusCodes);
      if (KeyIs(key, "Category")) return decode(value, out.Category);
      if (KeyIs(key, "Renderings")) return decode(value, out.Renderings);
      return skip(value);
    }));
    out.Kind = DecodeCategory(out.Category);
    return SUCCESS;
  }

  error_code decode(od::value v, ResponseMappingCase& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Case")) return decode(value, out.Case);
      if (KeyIs(key, "Response")) return decode(value, out.Response);
      return skip(value);
    });
  }

  error_code decode(od::value v, WaitConfiguration& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Command")) return decode(value, out.Command);
      if (KeyIs(key, "SuccessStatusCodes")) return decode(value, out.SuccessStatusCodes);
      if (KeyIs(key, "ErrorStatusCodes")) return decode(value, out.ErrorStatusCodes);
      if (KeyIs(key, "OkBooleanQuery")) return decode(value, out.OkBooleanQuery);
      if (KeyIs(key, "ErrorBooleanQuery")) return decode(value, out.ErrorBooleanQuery);
      return skip(value);
    });
  }

  error_code decode(od::value v, DescriptionAndLink& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      if (KeyIs(key, "Link")) return decode(value, out.Link);
      return skip(value);
    });
  }

  error_code decode(od::value v, Help& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      if (KeyIs(key, "Examples")) return decode(value, out.Examples);
      if (KeyIs(key, "Experimental")) return decode(value, out.Experimental);
      if (KeyIs(key, "FurtherDocumentation")) return decode(value, out.FurtherDocumentation);
      if (KeyIs(key, "Hidden")) return decode(value, out.Hidden);
      if (KeyIs(key, "SeeAlso")) return decode(value, out.SeeAlso);
      if (KeyIs(key, "Summary")) return decode(value, out.Summary);
      if (KeyIs(key, "Tips")) return decode(value, out.Tips);
      if (KeyIs(key, "Warning")) return decode(value, out.Warning);
      return skip(value);
    });
  }

  error_code decode(od::value v, Compatibility& out) {
    ZORV_TRY(record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Mode")) return decode(value, out.Mode);
      if (KeyIs(key, "Message")) return decode(value, out.Message);
      return skip(value);
    }));
    out.Kind = DecodeCompatibilityMode(out.Mode);
    return SUCCESS;
  }

  error_code definitionMembers(od::object& object, Definition& out) {
    return fields(object, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Parameters")) return decode(value, out.Parameters);
      if (KeyIs(key, "OptionalityConstraints")) return decode(value, out.OptionalityConstraints);
      if (KeyIs(key, "ValueConstraints")) return decode(value, out.ValueConstraints);
      if (KeyIs(key, "ParameterPriorities")) return decode(value, out.ParameterPriorities);
      if (KeyIs(key, "ResponseMappings")) return decode(value, out.ResponseMappings);
      if (KeyIs(key, "Compatibility")) return decode(value, out.Compatibility);
      if (KeyIs(key, "Help")) return decode(value, out.Help);
      if (KeyIs(key, "Index")) return decode(value, out.Index);
      if (KeyIs(key, "WaitConfiguration")) return decode(value, out.WaitConfiguration);
      return skip(value);
    });
  }

  error_code checkDefaultCase(const Definition& d) {
    if (!requireDefaultCase_ || d.ResponseMappings.empty()) return SUCCESS;
    for (const ResponseMappingCase& c : d.ResponseMappings) {
      if (c.Case.empty()) return SUCCESS;
    }
    reason_ = localize::Sprintf(localize::CommandErrorNoDefaultResponseMapping);
    path_.push_back("responseMappings");
    return simdjson::INCORRECT_TYPE;
  }

  // Reads the summary of a definition and keeps its text, to be decoded
  // when it is first used; its other members are checked then.
  error_code decode(od::value v, Command& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    const char* start = nullptr;
    ZORV_TRY(document_.current_location().get(start));
    CommandSummary summary;
    ZORV_TRY(record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Index")) return decode(value, summary.Index);
      if (KeyIs(key, "Compatibility")) {
        return record(value, [&](std::string_view compatibilityKey, od::value field) {
          return KeyIs(compatibilityKey, "Mode") ? decode(field, summary.CompatibilityMode)
                                                 : SUCCESS;
        });
      }
      if (!KeyIs(key, "Help")) return SUCCESS;
      return record(value, [&](std::string_view helpKey, od::value field) -> error_code {
        if (KeyIs(helpKey, "Hidden")) return decode(field, summary.Hidden);
        if (KeyIs(helpKey, "Experimental")) return decode(field, summary.Experimental);
        if (KeyIs(helpKey, "Summary")) return decode(field, summary.Summary);
        return SUCCESS;
      });
    }));
    // The next token follows the definition; a definition always lies
    // inside a dictionary, so there is one.
    const char* end = nullptr;
    ZORV_TRY(document_.current_location().get(end));
    const std::string_view definition(start, static_cast<size_t>(end - start));
    out = Command::Undecoded(text_.Slice(definition), std::move(summary));
    return SUCCESS;
  }

  error_code decode(od::value v, ObjectType& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "actions")) return decode(value, out.Commands);
      if (KeyIs(key, "Aliases")) return decode(value, out.Aliases);
      return skip(value);
    });
  }

  error_code decode(od::value v, Group& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "ObjectTypes")) return decode(value, out.ObjectTypes);
      if (KeyIs(key, "Aliases")) return decode(value, out.Aliases);
      if (KeyIs(key, "Summary")) return decode(value, out.Summary);
      return skip(value);
    });
  }

 private:
  // Counts one level of nesting while it lives.
  class Nesting {
   public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool TooDeep() const { return depth_ > kMaxDepth; }

   private:
    int& depth_;
  };

  // The key of a member: read in place when it holds no escape (the common
  // case), else unescaped.
  static error_code keyOf(simdjson::simdjson_result<od::field>& member, std::string_view& key) {
    od::raw_json_string raw;
    ZORV_TRY(member.key().get(raw));
    const char* start = raw.raw();
    // The document is checked whole before it is read: the key ends.
    for (const char* p = start;; ++p) {
      if (*p == '"') {
        key = std::string_view(start, static_cast<size_t>(p - start));
        return SUCCESS;
      }
      if (*p == '\\') break;
    }
    return member.unescaped_key().get(key);
  }

  // Walks the members of an object (null leaves the record as it is).
  template <typename Field>
  error_code record(od::value v, Field&& field) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    Nesting nesting(depth_);
    if (nesting.TooDeep()) return simdjson::DEPTH_ERROR;
    od::object object;
    ZORV_TRY(v.get_object().get(object));
    return fields(object, field);
  }

  // Walks the members of an object already opened and counted.
  template <typename Field>
  error_code fields(od::object& object, Field&& field) {
    for (auto member : object) {
      std::string_view key;
      ZORV_TRY(keyOf(member, key));
      od::value value;
      ZORV_TRY(member.value().get(value));
      if (error_code e = field(key, value)) {
        path_.push_back(PointerToken(key));
        return e;
      }
    }
    return SUCCESS;
  }

  // Checks that a value no field takes is JSON: the parser would pass over
  // it without reading its atoms, numbers and strings.
  error_code skip(od::value v) {
    od::json_type type;
    ZORV_TRY(v.type().get(type));
    switch (type) {
      case od::json_type::array: {
        Nesting nesting(depth_);
        if (nesting.TooDeep()) return simdjson::DEPTH_ERROR;
        od::array array;
        ZORV_TRY(v.get_array().get(array));
        for (auto element : array) {
          od::value item;
          ZORV_TRY(element.get(item));
          ZORV_TRY(skip(item));
        }
        return SUCCESS;
      }
      case od::json_type::object: {
        Nesting nesting(depth_);
        if (nesting.TooDeep()) return simdjson::DEPTH_ERROR;
        od::object object;
        ZORV_TRY(v.get_object().get(object));
        for (auto member : object) {
          std::string_view key;
          ZORV_TRY(keyOf(member, key));
          od::value value;
          ZORV_TRY(member.value().get(value));
          ZORV_TRY(skip(value));
        }
        return SUCCESS;
      }
      case od::json_type::number: {
        od::number n;
        return v.get_number().get(n);
      }
      case od::json_type::string: {
        std::string_view s;
        return v.get_string().get(s);
      }
      case od::json_type::boolean: {
        bool b = false;
        return v.get_bool().get(b);
      }
      case od::json_type::null: {
        bool isNull = false;
        ZORV_TRY(v.is_null().get(isNull));
        return isNull ? SUCCESS : simdjson::N_ATOM_ERROR;
      }
    }
    return simdjson::TAPE_ERROR;
  }

  od::document& document_;
  const PaddedText& text_;
  bool requireDefaultCase_;
  int depth_ = 0;
  std::string reason_;
  std::vector<std::string> path_;
};

#undef ZORV_TRY

// Parses `text` and reads its root object with `read`; the whole text must
// be that one value.
template <typename Root, typename Read>
usererr::Result<Root> decodeDocument(od::parser& parser, const PaddedText& text,
                                     bool requireDefaultCase, Read&& read) {
  od::document document;
  Root root{};
  std::vector<std::string> path;
  std::string reason;
  error_code code =
      parser.iterate(text.Text().data(), text.Text().size(), text.Readable()).get(document);
  if (!code) {
    Decoder decoder(document, text, requireDefaultCase);
    // The root is read through the document: the parser reads a root value
    // differently from one inside it.
    od::object object;
    code = document.get_object().get(object);
    if (!code) code = read(decoder, object, root);
    path = decoder.Path();
    reason = decoder.Reason();
  }
  if (!code) {
    // Anything after the root value.
    const char* rest = nullptr;
    if (!document.current_location().get(rest)) code = simdjson::TRAILING_CONTENT;
  }
  if (code) return DecodingError(path, reason.empty() ? simdjson::error_message(code) : reason);
  return root;
}

}  // namespace

usererr::Result<Metadata> LoadMetadata(const PaddedText& text) {
  // The parser's buffers for a whole catalogue are large: they go with it.
  od::parser parser;
  return decodeDocument<Metadata>(
      parser, text, true,
      [](Decoder& d, od::object& root, Metadata& out) { return d.metadata(root, out); });
}

namespace {

// Definitions are decoded one after another, all of them when a catalogue
// is stored (on up to two threads): parsers are kept for the next ones,
// their buffers the size of the largest definition so far, instead of new
// ones for each. They are kept in one list rather than one per thread: the
// Windows C++ runtime can end a thread's own objects after their memory has
// been freed, which crashes the thread on its way out.
class DefinitionParsers {
 public:
  std::unique_ptr<od::parser> Take() {
    const std::lock_guard lock(mutex_);
    if (free_.empty()) return std::make_unique<od::parser>();
    std::unique_ptr<od::parser> parser = std::move(free_.back());
    free_.pop_back();
    return parser;
  }
  void Give(std::unique_ptr<od::parser> parser) {
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(parser));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<od::parser>> free_;
};

DefinitionParsers& definitionParsers() {
  static DefinitionParsers parsers;
  return parsers;
}

}  // namespace

usererr::Result<Definition> DecodeDefinition(const PaddedText& text) {
  DefinitionParsers& parsers = definitionParsers();
  std::unique_ptr<od::parser> parser = parsers.Take();
  usererr::Result<Definition> definition = decodeDocument<Definition>(
      *parser, text, true,
      [](Decoder& d, od::object& root, Definition& out) { return d.definition(root, out); });
  parsers.Give(std::move(parser));
  return definition;
}

}  // namespace zorv::command
