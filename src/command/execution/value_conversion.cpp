#include "command/execution/value_conversion.h"

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "storage/configuration/settings/settings.h"
#include "support/json/json.h"
#include "support/localize/localize.h"

namespace zorv::command {

namespace {

constexpr std::string_view kModeFile = "file";
constexpr std::string_view kModeFilePreferred = "filePreferred";
constexpr std::string_view kTypeBoolean = "boolean";
constexpr std::string_view kTypeJson = "json";
constexpr std::string_view kTypeBinary = "binary";

enum class PathKind { Missing, Folder, File };

PathKind examine(const std::string& path) {
  platform::FileInfo info;
  if (platform::GetFileInfo(path, info)) return PathKind::Missing;
  return info.kind == platform::FileKind::Directory ? PathKind::Folder : PathKind::File;
}

struct FileContent {
  bool read = false;     // false: the file could not be opened or read
  bool tooLong = false;  // it holds more than kMaxFileParameterValueBytes
  std::string content;
};

// The whole content. Reading stops one byte past the limit: an endless
// source (/dev/zero, a pipe that never ends) is refused, not exhausted.
FileContent readWholeFile(const std::string& path) {
  FileContent file;
  bool tooLong = false;
  if (platform::ReadBounded(path, kMaxFileParameterValueBytes, false, file.content, tooLong)) {
    return {};
  }
  file.read = true;
  file.tooLong = tooLong;
  return file;
}

struct Source {
  std::string value;
  bool fromFile = false;
};

usererr::Result<Source> applyArgumentMode(const std::string& word, const Parameter& parameter,
                                          std::string_view identifier) {
  const bool file = parameter.ArgumentMode == kModeFile;
  const bool preferred = parameter.ArgumentMode == kModeFilePreferred;
  if (!file && !preferred) return Source{word, false};
  const PathKind kind = examine(word);
  if (kind != PathKind::File) {
    if (preferred) return Source{word, false};
    if (kind == PathKind::Folder) {
      return usererr::NewError(localize::CommandErrorParameterGotDirectoryInsteadOfFile, word,
                               identifier);
    }
    return usererr::NewError(localize::CommandErrorParameterFileNotFound, word, identifier);
  }
  FileContent read = readWholeFile(word);
  if (!read.read) {
    return usererr::NewError(localize::CommandErrorParameterNotReadFromFile, word, identifier);
  }
  if (read.tooLong) {
    return usererr::NewError(localize::CommandErrorParameterTooLong, identifier,
                             kMaxFileParameterValueBytes);
  }
  return Source{std::move(read.content), true};
}

bool isJsonObjectOrArray(const std::string& value) {
  usererr::Result<json::Value> parsed = json::Parse(value);
  return parsed.ok() && (parsed->IsObject() || parsed->IsArray());
}

// The value after the type check, or nullopt when it is not of the type.
std::optional<std::string> checkType(std::string value, const std::string& type) {
  if (type == kTypeBoolean) {
    usererr::Result<bool> normalized = configuration::settings::NormalizeBooleanValue(value);
    if (!normalized) return std::nullopt;
    return std::string(*normalized ? "true" : "false");
  }
  if (type == kTypeJson && !isJsonObjectOrArray(value)) return std::nullopt;
  return value;
}

}  // namespace

bool IsConfidentialParameter(const Parameter& parameter) {
  for (const std::string& key : parameter.Keys) {
    if (ConfidentialParameterKeys().contains(key)) return true;
  }
  return false;
}

usererr::Result<ParameterValue> ConvertWordToValue(const std::string& word,
                                                   const Parameter& parameter,
                                                   std::string_view identifier) {
  if (word.empty()) return usererr::NewError(localize::CommandErrorParameterEmptyValue, identifier);
  usererr::Result<Source> source = applyArgumentMode(word, parameter, identifier);
  if (!source) return source.error();
  ParameterValue value{ValueState::Fixed, true, "", ""};
  if (parameter.Type == kTypeBinary && parameter.ArgumentMode == kModeFile) {
    value.filename = std::filesystem::path(word).filename().string();
  }
  std::optional<std::string> checked = checkType(source->value, parameter.Type);
  if (!checked) {
    if (source->fromFile) {
      return usererr::NewError(localize::CommandErrorInvalidValueFromFileForParameter, word,
                               identifier, parameter.Type);
    }
    if (parameter.ArgumentMode == kModeFilePreferred) {
      return usererr::NewError(localize::CommandErrorInvalidValueTypeOrFileForParameter,
                               source->value, identifier, parameter.Type);
    }
    return usererr::NewError(localize::CommandErrorInvalidValueTypeForParameter, source->value,
                             identifier, parameter.Type);
  }
  if (!source->fromFile && checked->size() > kMaxParameterValueBytes) {
    const auto& entry = parameter.ArgumentMode == kModeFilePreferred
                            ? localize::CommandErrorParameterTooLongFileFallback
                            : localize::CommandErrorParameterTooLong;
    return usererr::NewError(entry, identifier, kMaxParameterValueBytes);
  }
  value.value = std::move(*checked);
  return value;
}

}  // namespace zorv::command
