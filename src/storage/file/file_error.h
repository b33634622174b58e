#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "support/usererr/usererr.h"

// The user error for a file that could not be accessed, read, written or
// deleted: "Could not <operation> <description>. Reason: <reason>. File:
// <path>", exit code 1, no cause.
namespace zorv::file {

// What a file is, in words, as it appears in the message.
inline constexpr std::string_view kDescriptionConfiguration = "configuration";
inline constexpr std::string_view kDescriptionCommandsCache = "commands cache";
inline constexpr std::string_view kDescriptionCachedSession = "cached session";
inline constexpr std::string_view kDescriptionAutocompleteFolder = "autocomplete scripts folder";

// The operation words of the message.
inline constexpr std::string_view kOperationAccess = "access";
inline constexpr std::string_view kOperationRead = "read";
inline constexpr std::string_view kOperationWrite = "write";
inline constexpr std::string_view kOperationDelete = "delete";

// "Missing permissions" for a permission denial, "File does not exist" for a
// missing file, otherwise "Encountered error: <the error's own text>".
std::string humanReadableReason(std::error_code error);

usererr::Error NewFileError(std::string_view operation, std::string_view description,
                            std::string_view path, std::error_code error);
usererr::Error newGeneralAccessError(std::string_view description, std::string_view path,
                                     std::error_code error);
usererr::Error newReadFileError(std::string_view description, std::string_view path,
                                std::error_code error);
usererr::Error newWriteFileError(std::string_view description, std::string_view path,
                                 std::error_code error);
usererr::Error newDeleteFileError(std::string_view description, std::string_view path,
                                  std::error_code error);

}  // namespace zorv::file
