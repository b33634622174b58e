#include "command/execution/accessor.h"

#include "storage/configuration/settings/settings.h"
#include "support/json/json.h"
#include "support/localize/localize.h"

namespace zorv::command {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kBase64Alphabet[n >> 18 & 63]);
    out.push_back(kBase64Alphabet[n >> 12 & 63]);
    out.push_back(kBase64Alphabet[n >> 6 & 63]);
    out.push_back(kBase64Alphabet[n & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kBase64Alphabet[n >> 18 & 63]);
    out.push_back(kBase64Alphabet[n >> 12 & 63]);
    out.push_back(rest == 2 ? kBase64Alphabet[n >> 6 & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    position += to.size();
  }
  return text;
}

ParameterValueAccessor ParameterValueAccessor::FromValues(
    const std::map<std::string, std::string>& values) {
  auto all = std::make_shared<ParameterValues>();
  for (const auto& [name, value] : values) {
    (*all)[name] = ParameterValue{ValueState::Fixed, true, value, ""};
  }
  return ParameterValueAccessor(std::move(all), {});
}

const ParameterValue* ParameterValueAccessor::setValue(std::string_view name) const {
  const auto it = values_->find(std::string(name));
  if (it == values_->end() || it->second.state == ValueState::Unset) return nullptr;
  // Only candidates can be ignored: a value answered later is fixed and seen.
  if (it->second.state == ValueState::Candidate && ignored_.contains(it->first)) return nullptr;
  return &it->second;
}

bool ParameterValueAccessor::IsSet(std::string_view name) const {
  return setValue(name) != nullptr;
}

std::string ParameterValueAccessor::Value(std::string_view name) const {
  return OrElse(name, kUndefinedValue);
}

std::string ParameterValueAccessor::OrElse(std::string_view name, std::string_view fallback) const {
  const ParameterValue* value = setValue(name);
  if (value == nullptr) return std::string(fallback);
  if (value->filename.empty()) return value->value;
  return "{\"filename\":" + json::Quote(value->filename) +
         ", \"value\":" + json::Quote(EncodeBase64(value->value)) + "}";
}

bool ParameterValueAccessor::AsBool(std::string_view name) const {
  usererr::Result<bool> value =
      configuration::settings::NormalizeBooleanValue(OrElse(name, "false"));
  return value.ok() && *value;
}

std::vector<std::string> ParameterValueAccessor::GetParameterNames() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : *values_) names.push_back(name);
  return names;
}

std::vector<std::string> ParameterValueAccessor::SpecifiedExplicitlyByCommandCall() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : *values_) {
    if (value.fixedByCall) names.push_back(name);
  }
  return names;
}

std::map<std::string, std::string> ParameterValueAccessor::ToMap() const {
  std::map<std::string, std::string> map;
  for (const auto& [name, value] : *values_) {
    if (IsSet(name)) map[name] = OrElse(name, "");
  }
  return map;
}

ParameterValueAccessor newFilteredParameterValueAccessor(
    std::shared_ptr<const ParameterValues> values, std::set<std::string> ignored) {
  return ParameterValueAccessor(std::move(values), std::move(ignored));
}

std::string ReplacePlaceholdersWithParamValues(std::string_view text,
                                               const ParameterValueAccessor& values) {
  std::string result = localize::SprintS(text);
  for (const std::string& name : values.GetParameterNames()) {
    result = ReplaceAll(std::move(result), "{" + name + "}", values.Value(name));
  }
  return result;
}

}  // namespace zorv::command
