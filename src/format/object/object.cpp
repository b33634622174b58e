#include "format/object/object.h"

#include <algorithm>
#include <vector>

#include "format/jsonutil/jsonutil.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/text/join.h"

namespace zorv::format::object {
namespace {

using jsonutil::Value;

// The error text for a body that is JSON but neither a list nor an object.
constexpr std::string_view kNotObjectOrArray = "neither object nor array provided";

void memberLines(jv object, const std::string& indent, bool inList, std::vector<std::string>& out);

void itemLines(jv list, const std::string& indent, std::vector<std::string>& out) {
  const int n = jv_array_length(jv_copy(list));
  for (int i = 0; i < n; ++i) {
    const Value item = Value::Adopt(jv_array_get(jv_copy(list), i));
    switch (item.Kind()) {
      case JV_KIND_ARRAY:
        itemLines(item.Borrow(), indent + "  ", out);
        break;
      case JV_KIND_OBJECT:
        memberLines(item.Borrow(), indent, true, out);
        break;
      default:
        out.push_back(indent + "- " + jsonutil::ScalarText(item.Borrow()));
        break;
    }
  }
}

std::vector<std::pair<std::string, Value>> sortedMembers(jv object) {
  std::vector<std::pair<std::string, Value>> members;
  for (int it = jv_object_iter(object); jv_object_iter_valid(object, it);
       it = jv_object_iter_next(object, it)) {
    const Value key = Value::Adopt(jv_object_iter_key(object, it));
    members.emplace_back(std::string(jsonutil::StringBytes(key.Borrow())),
                         Value::Adopt(jv_object_iter_value(object, it)));
  }
  std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return members;
}

void memberLines(jv object, const std::string& indent, bool inList, std::vector<std::string>& out) {
  const auto members = sortedMembers(object);
  for (size_t i = 0; i < members.size(); ++i) {
    const auto& [name, value] = members[i];
    const std::string prefix = !inList ? indent : indent + (i == 0 ? "- " : "  ");
    switch (value.Kind()) {
      case JV_KIND_ARRAY:
        out.push_back(prefix + name + ":");
        itemLines(value.Borrow(), inList ? indent + "  " : indent, out);
        break;
      case JV_KIND_OBJECT:
        out.push_back(prefix + name + ":");
        memberLines(value.Borrow(), indent + (inList ? "    " : "  "), false, out);
        break;
      default:
        out.push_back(prefix + name + ": " + jsonutil::ScalarText(value.Borrow()));
        break;
    }
  }
}

std::string joinLines(const std::vector<std::string>& lines) { return text::Join(lines, "\n"); }

// `writeOutputAsObjectWithoutProperties`.
usererr::Result<std::string> withoutProperties(std::string_view json, const std::string& indent) {
  auto value = jsonutil::ParseJSON(json);
  if (!value.ok()) {
    logger::Logf(localize::ObjectErrorInvalidJson, value.error().Message());
    return value.error();
  }
  std::vector<std::string> lines;
  if (value->IsArray()) {
    itemLines(value->Borrow(), indent, lines);
  } else if (value->IsObject()) {
    memberLines(value->Borrow(), indent, false, lines);
  } else {
    logger::Logf(localize::ObjectErrorInvalidJson, kNotObjectOrArray);
    return usererr::Error::Technical(std::string(kNotObjectOrArray));
  }
  return joinLines(lines);
}

std::string encode(const Value& value) {
  const Value text = Value::Adopt(jv_dump_string(value.Copy(), 0));
  return std::string(jsonutil::StringBytes(text.Borrow()));
}

}  // namespace

usererr::Result<std::string> WriteOutputAsObject(std::string_view body,
                                                 std::span<const Property> properties,
                                                 bool hideNullValues) {
  if (properties.empty()) return withoutProperties(body, "");

  auto value = jsonutil::DecodeJSON(body);
  if (!value.ok()) return value.error();
  if (jsonutil::IsJSONArray(*value)) {
    logger::Log(localize::ObjectErrorArrayWithProperties);
    return usererr::Error::Technical(localize::Sprintf(localize::ObjectErrorArrayWithProperties));
  }
  std::vector<std::string> queries;
  for (const Property& p : properties) queries.emplace_back(p.Query);
  jsonutil::QuerySet set(std::move(queries));

  std::vector<std::string> lines;
  for (size_t i = 0; i < properties.size(); ++i) {
    auto got = jsonutil::GetValueFromJSON(*value, set, i);
    const bool isValue = got.result.has_value() && !got.result->failed;
    if (hideNullValues && (!got.result.has_value() || (isValue && got.result->value.IsNull()))) {
      continue;
    }
    std::string text = std::move(got.text);
    if (isValue && jsonutil::IsComplexValue(got.result->value, set.Query(i))) {
      auto nested = withoutProperties(encode(got.result->value), "  ");
      if (!nested.ok()) return nested.error();
      text = "\n" + *nested;
    }
    lines.push_back(std::string(properties[i].Label) + ": " + text);
  }
  return joinLines(lines);
}

}  // namespace zorv::format::object
