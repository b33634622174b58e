#include "command/decode.h"

#include <simdjson.h>

#include <limits>

#include "command/decoding.h"
#include "support/localize/localize.h"

namespace zorv::command {
namespace {

namespace dom = simdjson::dom;
using simdjson::error_code;
using simdjson::SUCCESS;

// Fills records from a parsed document. The parser has checked the whole
// text already, so values of unknown keys need no look.
class Decoder {
 public:
  // With `requireDefaultCase`, a definition with response mapping cases
  // must have one without condition: the run of a command relies on one.
  explicit Decoder(bool requireDefaultCase) : requireDefaultCase_(requireDefaultCase) {}

  // The reason of a failure found by the decoder itself rather than the
  // parser.
  const std::string& Reason() const { return reason_; }

  // The place of a failure, innermost element first; filled while the error
  // travels up.
  const std::vector<std::string>& Path() const { return path_; }

  error_code decode(dom::element v, std::string& out) {
    if (v.is_null()) return SUCCESS;
    std::string_view s;
    ZORV_TRY(v.get_string().get(s));
    out.assign(s);
    return SUCCESS;
  }

  error_code decode(dom::element v, bool& out) {
    if (v.is_null()) return SUCCESS;
    return v.get_bool().get(out);
  }

  error_code decode(dom::element v, int& out) {
    if (v.is_null()) return SUCCESS;
    int64_t n = 0;
    ZORV_TRY(v.get_int64().get(n));
    return NarrowToInt(n, out);
  }

  template <typename T>
  error_code decode(dom::element v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return SUCCESS;
    }
    if (!out) out.emplace();
    return decode(v, *out);
  }

  template <typename T>
  error_code decode(dom::element v, std::vector<T>& out) {
    out.clear();
    if (v.is_null()) return SUCCESS;
    dom::array array;
    ZORV_TRY(v.get_array().get(array));
    out.reserve(array.size());
    for (dom::element item : array) {
      if (error_code e = decode(item, out.emplace_back())) {
        path_.push_back(std::to_string(out.size() - 1));
        return e;
      }
    }
    return SUCCESS;
  }

  template <typename T>
  error_code decode(dom::element v, std::map<std::string, T>& out) {
    out.clear();
    if (v.is_null()) return SUCCESS;
    dom::object object;
    ZORV_TRY(v.get_object().get(object));
    for (dom::key_value_pair member : object) {
      T item{};
      if (error_code e = decode(member.value, item)) {
        path_.push_back(PointerToken(member.key));
        return e;
      }
      // Documents written by this program list names in ascending order, so
      // the end is the right place in the common case.
      out.insert_or_assign(out.end(), std::string(member.key), std::move(item));
    }
    return SUCCESS;
  }

  error_code decode(dom::element v, ConditionRef& out) {
    if (v.is_null()) {
      out.reset();
      return SUCCESS;
    }
    Condition condition;
    ZORV_TRY(decode(v, condition));
    out = std::make_shared<const Condition>(std::move(condition));
    return SUCCESS;
  }

  error_code decode(dom::element v, ParameterSetCondition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Name")) return decode(value, out.Name);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, ParameterEqualsCondition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Name")) return decode(value, out.Name);
      if (KeyIs(key, "Value")) return decode(value, out.Value);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, OneOfCondition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "SubConditions")) return decode(value, out.SubConditions);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, AtMostOneOfCondition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "SubConditions")) return decode(value, out.SubConditions);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, NotCondition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "SubCondition")) return decode(value, out.SubCondition);
      return SUCCESS;
    });
  }

  template <typename Binary>
  error_code decodeBinary(dom::element v, Binary& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "LHS")) return decode(value, out.LHS);
      if (KeyIs(key, "RHS")) return decode(value, out.RHS);
      return SUCCESS;
    });
  }
  error_code decode(dom::element v, AndCondition& out) { return decodeBinary(v, out); }
  error_code decode(dom::element v, OrCondition& out) { return decodeBinary(v, out); }

  error_code decode(dom::element v, Condition& out) {
    std::optional<ParameterSetCondition> parameterSet;
    std::optional<ParameterEqualsCondition> parameterEquals;
    std::optional<OneOfCondition> oneOf;
    std::optional<NotCondition> notCondition;
    std::optional<AndCondition> andCondition;
    std::optional<OrCondition> orCondition;
    std::optional<AtMostOneOfCondition> atMostOneOf;
    ZORV_TRY(record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "ParameterSet")) return decode(value, parameterSet);
      if (KeyIs(key, "ParameterEquals")) return decode(value, parameterEquals);
      if (KeyIs(key, "OneOf")) return decode(value, oneOf);
      if (KeyIs(key, "Not")) return decode(value, notCondition);
      if (KeyIs(key, "And")) return decode(value, andCondition);
      if (KeyIs(key, "Or")) return decode(value, orCondition);
      if (KeyIs(key, "AtMostOneOf")) return decode(value, atMostOneOf);
      return SUCCESS;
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

  error_code decode(dom::element v, ParameterPrompt& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Message")) return decode(value, out.Message);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, ParameterHelp& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Hidden")) return decode(value, out.Hidden);
      if (KeyIs(key, "ValueSymbol")) return decode(value, out.ValueSymbol);
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Parameter& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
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
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Constraint& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Condition")) return decode(value, out.Condition);
      if (KeyIs(key, "IfViolatedPrint")) return decode(value, out.IfViolatedPrint);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, LabelAndQuery& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Label")) return decode(value, out.Label);
      if (KeyIs(key, "Query")) return decode(value, out.Query);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Rendering& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Format")) return decode(value, out.Format);
      if (KeyIs(key, "Text")) return decode(value, out.Text);
      if (KeyIs(key, "Rows")) return decode(value, out.Rows);
      if (KeyIs(key, "Columns")) return decode(value, out.Columns);
      if (KeyIs(key, "Properties")) return decode(value, out.Properties);
      if (KeyIs(key, "HideNullValues")) return decode(value, out.HideNullValues);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, ResponseMappingEntry& out) {
    ZORV_TRY(record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "StatusCodes")) return decode(value, out.StatusCodes);
      if (KeyIs(key, "Category")) return decode(value, out.Category);
      if (KeyIs(key, "Renderings")) return decode(value, out.Renderings);
      return SUCCESS;
    }));
    out.Kind = DecodeCategory(out.Category);
    return SUCCESS;
  }

  error_code decode(dom::element v, ResponseMappingCase& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Case")) return decode(value, out.Case);
      if (KeyIs(key, "Response")) return decode(value, out.Response);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, WaitConfiguration& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Command")) return decode(value, out.Command);
      if (KeyIs(key, "SuccessStatusCodes")) return decode(value, out.SuccessStatusCodes);
      if (KeyIs(key, "ErrorStatusCodes")) return decode(value, out.ErrorStatusCodes);
      if (KeyIs(key, "OkBooleanQuery")) return decode(value, out.OkBooleanQuery);
      if (KeyIs(key, "ErrorBooleanQuery")) return decode(value, out.ErrorBooleanQuery);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, DescriptionAndLink& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      if (KeyIs(key, "Link")) return decode(value, out.Link);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Help& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Description")) return decode(value, out.Description);
      if (KeyIs(key, "Examples")) return decode(value, out.Examples);
      if (KeyIs(key, "Experimental")) return decode(value, out.Experimental);
      if (KeyIs(key, "FurtherDocumentation")) return decode(value, out.FurtherDocumentation);
      if (KeyIs(key, "Hidden")) return decode(value, out.Hidden);
      if (KeyIs(key, "SeeAlso")) return decode(value, out.SeeAlso);
      if (KeyIs(key, "Summary")) return decode(value, out.Summary);
      if (KeyIs(key, "Tips")) return decode(value, out.Tips);
      if (KeyIs(key, "Warning")) return decode(value, out.Warning);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Compatibility& out) {
    ZORV_TRY(record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Mode")) return decode(value, out.Mode);
      if (KeyIs(key, "Message")) return decode(value, out.Message);
      return SUCCESS;
    }));
    out.Kind = DecodeCompatibilityMode(out.Mode);
    return SUCCESS;
  }

  error_code decode(dom::element v, Definition& out) {
    ZORV_TRY(definitionMembers(v, out));
    if (!requireDefaultCase_ || out.ResponseMappings.empty()) return SUCCESS;
    for (const ResponseMappingCase& c : out.ResponseMappings) {
      if (c.Case.empty()) return SUCCESS;
    }
    reason_ = localize::Sprintf(localize::CommandErrorNoDefaultResponseMapping);
    path_.push_back("responseMappings");
    return simdjson::INCORRECT_TYPE;
  }

  error_code definitionMembers(dom::element v, Definition& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "Parameters")) return decode(value, out.Parameters);
      if (KeyIs(key, "OptionalityConstraints")) return decode(value, out.OptionalityConstraints);
      if (KeyIs(key, "ValueConstraints")) return decode(value, out.ValueConstraints);
      if (KeyIs(key, "ParameterPriorities")) return decode(value, out.ParameterPriorities);
      if (KeyIs(key, "ResponseMappings")) return decode(value, out.ResponseMappings);
      if (KeyIs(key, "Compatibility")) return decode(value, out.Compatibility);
      if (KeyIs(key, "Help")) return decode(value, out.Help);
      if (KeyIs(key, "Index")) return decode(value, out.Index);
      if (KeyIs(key, "WaitConfiguration")) return decode(value, out.WaitConfiguration);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Command& out) {
    Definition definition;
    ZORV_TRY(decode(v, definition));
    out = Command(std::move(definition));
    return SUCCESS;
  }

  error_code decode(dom::element v, ObjectType& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "actions")) return decode(value, out.Commands);
      if (KeyIs(key, "Aliases")) return decode(value, out.Aliases);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Group& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "ObjectTypes")) return decode(value, out.ObjectTypes);
      if (KeyIs(key, "Aliases")) return decode(value, out.Aliases);
      if (KeyIs(key, "Summary")) return decode(value, out.Summary);
      return SUCCESS;
    });
  }

  error_code decode(dom::element v, Metadata& out) {
    return record(v, [&](std::string_view key, dom::element value) -> error_code {
      if (KeyIs(key, "ETag")) return decode(value, out.ETag);
      if (KeyIs(key, "ServerVersion")) return decode(value, out.ServerVersion);
      if (KeyIs(key, "Groups")) return decode(value, out.Groups);
      return SUCCESS;
    });
  }

 private:
  // Walks the members of an object (null leaves the record as it is).
  template <typename Field>
  error_code record(dom::element v, Field&& field) {
    if (v.is_null()) return SUCCESS;
    dom::object object;
    ZORV_TRY(v.get_object().get(object));
    for (dom::key_value_pair member : object) {
      if (error_code e = field(member.key, member.value)) {
        path_.push_back(PointerToken(member.key));
        return e;
      }
    }
    return SUCCESS;
  }

  bool requireDefaultCase_;
  std::string reason_;
  std::vector<std::string> path_;
};

template <typename Root>
usererr::Result<Root> decodeDocument(std::string_view text, bool padded, bool requireDefaultCase) {
  dom::parser parser;
  dom::element document;
  Decoder decoder(requireDefaultCase);
  Root root{};
  error_code code = parser.parse(text.data(), text.size(), !padded).get(document);
  if (!code && !document.is_object()) code = simdjson::INCORRECT_TYPE;
  if (!code) code = decoder.decode(document, root);
  if (code) {
    return DecodingError(decoder.Path(), decoder.Reason().empty() ? simdjson::error_message(code)
                                                                  : decoder.Reason());
  }
  return root;
}

// Spare capacity behind the text serves as the parser's padding.
bool hasPadding(const std::string& text) {
  return text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING;
}

#undef ZORV_TRY

}  // namespace

usererr::Result<Metadata> DecodeMetadata(const std::string& json) {
  return decodeDocument<Metadata>(json, hasPadding(json), true);
}

usererr::Result<Definition> DecodeDefinition(const std::string& json) {
  return decodeDocument<Definition>(json, hasPadding(json), false);
}

usererr::Result<Definition> DecodeDefinition(const PaddedText& json) {
  return decodeDocument<Definition>(json.Text(), true, true);
}

}  // namespace zorv::command
