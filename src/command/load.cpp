#include "command/load.h"

#include <simdjson.h>

#include <limits>

#include "command/decoding.h"

namespace zorv::command {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

class Loader {
 public:
  Loader(od::document& document, const PaddedText& text) : document_(document), text_(text) {}

  const std::vector<std::string>& Path() const { return path_; }

  error_code metadata(od::object& root, Metadata& out) {
    return members(root, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "ETag")) return text(value, out.ETag);
      if (KeyIs(key, "ServerVersion")) return text(value, out.ServerVersion);
      if (KeyIs(key, "Groups")) {
        return dictionary(value, out.Groups,
                          [&](od::value g, Group& group) { return decode(g, group); });
      }
      return SUCCESS;
    });
  }

 private:
  error_code decode(od::value v, Group& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "ObjectTypes")) {
        return dictionary(value, out.ObjectTypes, [&](od::value o, ObjectType& objectType) {
          return decode(o, objectType);
        });
      }
      if (KeyIs(key, "Aliases")) return textList(value, out.Aliases);
      if (KeyIs(key, "Summary")) return text(value, out.Summary);
      return SUCCESS;
    });
  }

  error_code decode(od::value v, ObjectType& out) {
    return record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "actions")) {
        return dictionary(value, out.Commands,
                          [&](od::value c, Command& command) { return decode(c, command); });
      }
      if (KeyIs(key, "Aliases")) return textList(value, out.Aliases);
      return SUCCESS;
    });
  }

  // Reads the summary of a definition and keeps its text for later.
  error_code decode(od::value v, Command& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    const char* start = nullptr;
    ZORV_TRY(document_.current_location().get(start));
    CommandSummary summary;
    ZORV_TRY(record(v, [&](std::string_view key, od::value value) -> error_code {
      if (KeyIs(key, "Index")) return integer(value, summary.Index);
      if (KeyIs(key, "Compatibility")) {
        return record(value, [&](std::string_view compatibilityKey, od::value field) {
          return KeyIs(compatibilityKey, "Mode") ? text(field, summary.CompatibilityMode) : SUCCESS;
        });
      }
      if (!KeyIs(key, "Help")) return SUCCESS;
      return record(value, [&](std::string_view helpKey, od::value field) -> error_code {
        if (KeyIs(helpKey, "Hidden")) return boolean(field, summary.Hidden);
        if (KeyIs(helpKey, "Experimental")) return boolean(field, summary.Experimental);
        if (KeyIs(helpKey, "Summary")) return text(field, summary.Summary);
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

  error_code text(od::value v, std::string& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    std::string_view s;
    ZORV_TRY(v.get_string().get(s));
    out.assign(s);
    return SUCCESS;
  }

  error_code boolean(od::value v, bool& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    return v.get_bool().get(out);
  }

  error_code integer(od::value v, int& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    int64_t n = 0;
    ZORV_TRY(v.get_int64().get(n));
    return NarrowToInt(n, out);
  }

  error_code textList(od::value v, std::vector<std::string>& out) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    out.clear();
    if (isNull) return SUCCESS;
    od::array array;
    ZORV_TRY(v.get_array().get(array));
    for (auto element : array) {
      od::value item;
      ZORV_TRY(element.get(item));
      if (error_code e = text(item, out.emplace_back())) {
        path_.push_back(std::to_string(out.size() - 1));
        return e;
      }
    }
    return SUCCESS;
  }

  template <typename T, typename Element>
  error_code dictionary(od::value v, std::map<std::string, T>& out, Element&& element) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    out.clear();
    if (isNull) return SUCCESS;
    od::object object;
    ZORV_TRY(v.get_object().get(object));
    for (auto member : object) {
      std::string_view key;
      ZORV_TRY(member.unescaped_key().get(key));
      std::string name(key);
      od::value value;
      ZORV_TRY(member.value().get(value));
      T item{};
      if (error_code e = element(value, item)) {
        path_.push_back(PointerToken(name));
        return e;
      }
      out.insert_or_assign(out.end(), std::move(name), std::move(item));
    }
    return SUCCESS;
  }

  // Walks the members of an object; values a field does not take are passed
  // over by the parser.
  template <typename Field>
  error_code record(od::value v, Field&& field) {
    bool isNull = false;
    ZORV_TRY(v.is_null().get(isNull));
    if (isNull) return SUCCESS;
    od::object object;
    ZORV_TRY(v.get_object().get(object));
    return members(object, field);
  }

  template <typename Field>
  error_code members(od::object& object, Field&& field) {
    for (auto member : object) {
      std::string_view key;
      ZORV_TRY(member.unescaped_key().get(key));
      od::value value;
      ZORV_TRY(member.value().get(value));
      if (error_code e = field(key, value)) {
        path_.push_back(PointerToken(key));
        return e;
      }
    }
    return SUCCESS;
  }

  od::document& document_;
  const PaddedText& text_;
  std::vector<std::string> path_;
};

#undef ZORV_TRY

}  // namespace

usererr::Result<Metadata> LoadMetadata(const PaddedText& text) {
  od::parser parser;
  od::document document;
  Metadata metadata;
  std::vector<std::string> path;
  error_code code =
      parser.iterate(text.Text().data(), text.Text().size(), text.Readable()).get(document);
  if (!code) {
    Loader loader(document, text);
    od::object root;
    code = document.get_object().get(root);
    if (!code) code = loader.metadata(root, metadata);
    path = loader.Path();
  }
  if (!code) {
    // Anything after the root value.
    const char* rest = nullptr;
    if (!document.current_location().get(rest)) code = simdjson::TRAILING_CONTENT;
  }
  if (code) return DecodingError(path, simdjson::error_message(code));
  return metadata;
}

}  // namespace zorv::command
