#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::format::text {

// Shown for a parameter of the call that has no value.
inline constexpr std::string_view kUndefinedText = "<undefined>";

// The value of a parameter of the call by name (kUndefinedText when it is
// not set), or nullopt for a name that is no parameter of the call.
using ParameterLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Replaces the parameter placeholders of a text: formats it once with the
// localized printer ("%%" becomes "%"), then puts for every parameter name in
// braces the parameter's value; braces around other names stay. Values are
// not searched again for placeholders.
std::string ReplaceParameterValues(std::string_view text, const ParameterLookup& parameters);

// Turns a text with parameter placeholders into the final text (for
// example ReplaceParameterValues with the call's values).
using ParameterReplacer = std::function<std::string(std::string_view text)>;

// The text of a text rendering: parameter placeholders replaced first, then
// every "{RESPONSE.BODY<query>}" by the text of the query's single result on
// the body ("<null>" unless there is exactly one, and for a body that is not
// JSON). The body is decoded only when the template holds such a
// placeholder. Never fails.
std::string ReplacePlaceholders(std::string_view textTemplate,
                                const ParameterReplacer& replaceParameters, std::string_view body);

}  // namespace zorv::format::text
