#include "protocol/transport.h"

#include <algorithm>

namespace zorv::protocol {

usererr::Error UserFacingFailure(std::string text, std::string detail, bool showCorrelationID) {
  return {std::move(text), usererr::ExitCode::Error,
          std::make_shared<const usererr::Error>(std::move(detail), usererr::ExitCode::Error),
          showCorrelationID};
}

bool HeaderNameEquals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

void Headers::Set(std::string name, std::string value) {
  Del(name);
  fields_.emplace_back(std::move(name), std::move(value));
}

void Headers::Add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void Headers::Del(std::string_view name) {
  std::erase_if(fields_, [&](const auto& f) { return HeaderNameEquals(f.first, name); });
}

std::optional<std::string> Headers::Find(std::string_view name) const {
  for (const auto& [n, v] : fields_) {
    if (HeaderNameEquals(n, name)) return v;
  }
  return std::nullopt;
}

std::string Headers::Get(std::string_view name) const { return Find(name).value_or(""); }

}  // namespace zorv::protocol
