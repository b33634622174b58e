#include "interactive/wait/wait_command.h"

#include <optional>

#include "command/cache/cache.h"
#include "format/jsonutil/jsonutil.h"
#include "support/localize/localize.h"

namespace zorv::wait {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

std::string trim(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return "";
  const size_t end = text.find_last_not_of(kBlanks);
  return std::string(text.substr(start, end - start + 1));
}

std::vector<std::string_view> splitAtBlanks(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(' ', start);
    if (at == std::string_view::npos) {
      words.push_back(text.substr(start));
      return words;
    }
    words.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool beginsWith(std::string_view word, char c) { return !word.empty() && word.front() == c; }
bool endsWith(std::string_view word, char c) { return !word.empty() && word.back() == c; }

usererr::Error invalidDefinition(std::string_view waitCommand) {
  return usererr::NewError(localize::WaitInvalidCommandDefinition, std::string(waitCommand));
}

}  // namespace

MetadataLoader CachedMetadataLoader(command::cache::MetadataCache& metadata,
                                    const configuration::Reader& config) {
  return [&metadata, &config] { return metadata.GetMetadata(config.ServerURL()); };
}

usererr::Result<std::string> queryValueFromResponseBody(std::string_view reference,
                                                        std::string_view responseBody) {
  const usererr::Result<format::jsonutil::Value> body = format::jsonutil::DecodeJSON(responseBody);
  if (!body.ok()) {
    return usererr::NewError(localize::WaitReplaceCommandArgJsonError, std::string(reference));
  }
  const format::jsonutil::TextAndResult value =
      format::jsonutil::GetValueFromJSON(*body, reference);
  if (!value.result || value.result->failed || value.result->value.IsNull()) {
    return usererr::NewError(localize::WaitReplaceCommandArgNull, std::string(reference));
  }
  return value.text;
}

usererr::Result<std::string> resolveReference(
    std::string_view reference, std::string_view responseBody,
    const std::map<std::string, command::Parameter>& originalCommandParameters,
    const command::ParameterValueAccessor& originalCommandParameterValues) {
  if (originalCommandParameters.contains(std::string(reference))) {
    if (!originalCommandParameterValues.IsSet(reference)) {
      return usererr::NewError(localize::WaitReplaceCommandArgParameterNotSet,
                               std::string(reference));
    }
    return originalCommandParameterValues.Value(reference);
  }
  return queryValueFromResponseBody(reference, responseBody);
}

usererr::Result<WaitCommand> GetWaitCommand(
    const MetadataLoader& loadMetadata, std::string_view waitCommand, std::string_view responseBody,
    const std::map<std::string, command::Parameter>& originalCommandParameters,
    const command::ParameterValueAccessor& originalCommandParameterValues) {
  std::vector<std::string> arguments;
  std::optional<std::string> openReference;
  auto appendResolved = [&](std::string_view reference) -> usererr::MaybeError {
    auto value = resolveReference(trim(reference), responseBody, originalCommandParameters,
                                  originalCommandParameterValues);
    if (!value.ok()) return value.error();
    arguments.push_back(std::move(*value));
    return std::nullopt;
  };
  for (std::string_view word : splitAtBlanks(waitCommand)) {
    usererr::MaybeError problem;
    if (openReference) {
      if (endsWith(word, '}')) {
        *openReference += " ";
        *openReference += word.substr(0, word.size() - 1);
        problem = appendResolved(*openReference);
        openReference.reset();
      } else {
        *openReference += " ";
        *openReference += word;
      }
    } else if (beginsWith(word, '{') && word.size() >= 2 && endsWith(word, '}')) {
      problem = appendResolved(word.substr(1, word.size() - 2));
    } else if (beginsWith(word, '{')) {
      openReference = std::string(word.substr(1));
    } else {
      arguments.emplace_back(word);
    }
    if (problem) return *problem;
  }
  // A reference that is never closed leaves the command without one of its
  // values.
  if (openReference) return invalidDefinition(waitCommand);

  if (arguments.size() < 2 || beginsWith(arguments[0], '-') || beginsWith(arguments[1], '-')) {
    return invalidDefinition(waitCommand);
  }
  const usererr::Result<command::Metadata> metadata = loadMetadata();
  if (!metadata.ok()) return invalidDefinition(waitCommand);
  auto execution = command::GetCommandForExecution(*metadata, arguments[0], arguments[1]);
  if (!execution.ok() || !execution->has_value()) return invalidDefinition(waitCommand);
  return WaitCommand{std::move(arguments), std::move(**execution)};
}

}  // namespace zorv::wait
