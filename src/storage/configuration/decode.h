#pragma once

#include <map>
#include <string>
#include <string_view>

#include "storage/configuration/records.h"
#include "support/json/json.h"
#include "support/usererr/usererr.h"

// Decoding of JSON values into records: keys are matched without regard to
// letter case, unknown keys are ignored, an absent key or null leaves a
// field as it is (null empties a list), and a value of the wrong kind is a
// technical error that names the field.
namespace zorv::configuration::decode {

usererr::Error WrongKind(std::string_view field, std::string_view expected);

// The member of object for key, ignoring case; nullptr when absent.
const json::Value* Member(const json::Value& object, std::string_view key);

usererr::MaybeError String(const json::Value* value, std::string_view field, std::string& out);
usererr::MaybeError Bool(const json::Value* value, std::string_view field, bool& out);
usererr::MaybeError StringList(const json::Value* value, std::string_view field,
                               OptionalList<std::string>& out);
usererr::MaybeError StringMap(const json::Value* value, std::string_view field,
                              std::optional<std::map<std::string, std::string>>& out);

// Decodes an array with decodeItem(item, itemField, out) for each element.
template <typename T, typename F>
usererr::MaybeError List(const json::Value* value, std::string_view field, OptionalList<T>& out,
                         F decodeItem) {
  if (value == nullptr) return std::nullopt;
  if (value->IsNull()) {
    out.reset();
    return std::nullopt;
  }
  if (!value->IsArray()) return WrongKind(field, "array");
  std::vector<T> items;
  for (size_t i = 0; i < value->Items().size(); ++i) {
    T item{};
    const std::string itemField = std::string(field) + "[" + std::to_string(i) + "]";
    if (usererr::MaybeError e = decodeItem(value->Items()[i], itemField, item)) return e;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return std::nullopt;
}

// Null or an object; anything else is an error.
usererr::MaybeError ObjectOrNull(const json::Value& value, std::string_view field);

}  // namespace zorv::configuration::decode
