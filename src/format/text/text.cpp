#include "format/text/text.h"

#include <map>
#include <vector>

#include "format/jsonutil/jsonutil.h"
#include "support/localize/localize.h"

namespace zorv::format::text {
namespace {

constexpr std::string_view kBodyPrefix = "RESPONSE.BODY";

// A brace group without inner braces: where it starts and its inner text.
struct Group {
  size_t begin = 0;
  size_t end = 0;  // one past the closing brace
  std::string_view inner;
};

std::vector<Group> braceGroups(std::string_view text) {
  std::vector<Group> groups;
  size_t i = text.find('{');
  while (i != std::string_view::npos) {
    const size_t next = text.find_first_of("{}", i + 1);
    if (next == std::string_view::npos) break;
    if (text[next] == '{') {
      i = next;
      continue;
    }
    groups.push_back({i, next + 1, text.substr(i + 1, next - i - 1)});
    i = text.find('{', next + 1);
  }
  return groups;
}

// Replaces groups by `replacement(group)` where it gives a text.
template <typename F>
std::string replaceGroups(std::string_view text, const std::vector<Group>& groups, F replacement) {
  std::string out;
  size_t copied = 0;
  for (const Group& g : groups) {
    std::optional<std::string> with = replacement(g);
    if (!with) continue;
    out.append(text.substr(copied, g.begin - copied));
    out += *with;
    copied = g.end;
  }
  out.append(text.substr(copied));
  return out;
}

bool isBodyPlaceholder(std::string_view inner) {
  return inner.size() > kBodyPrefix.size() && inner.starts_with(kBodyPrefix);
}

}  // namespace

std::string ReplaceParameterValues(std::string_view text, const ParameterLookup& parameters) {
  const std::string formatted = localize::SprintS(text);
  return replaceGroups(formatted, braceGroups(formatted),
                       [&](const Group& g) { return parameters(g.inner); });
}

std::string ReplacePlaceholders(std::string_view textTemplate,
                                const ParameterReplacer& replaceParameters, std::string_view body) {
  std::string text = replaceParameters(textTemplate);
  const std::vector<Group> groups = braceGroups(text);

  // Distinct queries in order of first appearance.
  std::map<std::string_view, size_t> index;
  std::vector<std::string> queries;
  for (const Group& g : groups) {
    if (!isBodyPlaceholder(g.inner)) continue;
    const std::string_view query = g.inner.substr(kBodyPrefix.size());
    if (index.emplace(query, queries.size()).second) queries.emplace_back(query);
  }
  if (queries.empty()) return text;

  std::vector<std::string> texts(queries.size(), std::string(jsonutil::kNullText));
  if (auto value = jsonutil::DecodeJSON(body); value.ok()) {
    jsonutil::QuerySet set(std::move(queries));
    for (size_t i = 0; i < set.Size(); ++i)
      texts[i] = jsonutil::GetValueFromJSON(*value, set, i).text;
  }
  return replaceGroups(text, groups, [&](const Group& g) -> std::optional<std::string> {
    if (!isBodyPlaceholder(g.inner)) return std::nullopt;
    return texts[index.at(g.inner.substr(kBodyPrefix.size()))];
  });
}

}  // namespace zorv::format::text
