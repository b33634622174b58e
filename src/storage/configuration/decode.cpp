#include "storage/configuration/decode.h"

namespace zorv::configuration::decode {

usererr::Error WrongKind(std::string_view field, std::string_view expected) {
  std::string text = "cannot decode ";
  text += field.empty() ? std::string_view("value") : field;
  text += ": expected ";
  text += expected;
  return usererr::Error::Technical(std::move(text));
}

const json::Value* Member(const json::Value& object, std::string_view key) {
  if (const json::Value* exact = object.Find(key)) return exact;
  return object.FindIgnoreCase(key);
}

usererr::MaybeError String(const json::Value* value, std::string_view field, std::string& out) {
  if (value == nullptr || value->IsNull()) return std::nullopt;
  if (!value->IsString()) return WrongKind(field, "string");
  out = value->AsString();
  return std::nullopt;
}

usererr::MaybeError Bool(const json::Value* value, std::string_view field, bool& out) {
  if (value == nullptr || value->IsNull()) return std::nullopt;
  if (!value->IsBool()) return WrongKind(field, "boolean");
  out = value->AsBool();
  return std::nullopt;
}

usererr::MaybeError StringList(const json::Value* value, std::string_view field,
                               OptionalList<std::string>& out) {
  return List(value, field, out,
              [](const json::Value& item, const std::string& itemField, std::string& s) {
                return String(&item, itemField, s);
              });
}

usererr::MaybeError StringMap(const json::Value* value, std::string_view field,
                              std::optional<std::map<std::string, std::string>>& out) {
  if (value == nullptr) return std::nullopt;
  if (value->IsNull()) {
    out.reset();
    return std::nullopt;
  }
  if (!value->IsObject()) return WrongKind(field, "object");
  std::map<std::string, std::string> map;
  for (const auto& [key, item] : value->Members()) {
    std::string text;
    if (usererr::MaybeError e = String(&item, std::string(field) + "." + key, text)) return e;
    map[key] = std::move(text);
  }
  out = std::move(map);
  return std::nullopt;
}

usererr::MaybeError ObjectOrNull(const json::Value& value, std::string_view field) {
  if (value.IsNull() || value.IsObject()) return std::nullopt;
  return WrongKind(field, "object");
}

}  // namespace zorv::configuration::decode
