#include "storage/file/file_error.h"

#include "platform/files.h"
#include "support/localize/localize.h"

namespace zorv::file {

std::string humanReadableReason(std::error_code error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return localize::Sprintf(localize::FileErrorMissingPermission);
  }
  if (error == std::errc::no_such_file_or_directory) {
    return localize::Sprintf(localize::FileErrorFileNonexistant);
  }
  return localize::Sprintf(localize::FileErrorEncoutered, error.message());
}

usererr::Error NewFileError(std::string_view operation, std::string_view description,
                            std::string_view path, std::error_code error) {
  return usererr::NewError(localize::FileMessageErrorTemplateForActionAndReason, operation,
                           description, humanReadableReason(error), platform::SystemPathForm(path));
}

usererr::Error newGeneralAccessError(std::string_view description, std::string_view path,
                                     std::error_code error) {
  return NewFileError(kOperationAccess, description, path, error);
}

usererr::Error newReadFileError(std::string_view description, std::string_view path,
                                std::error_code error) {
  return NewFileError(kOperationRead, description, path, error);
}

usererr::Error newWriteFileError(std::string_view description, std::string_view path,
                                 std::error_code error) {
  return NewFileError(kOperationWrite, description, path, error);
}

usererr::Error newDeleteFileError(std::string_view description, std::string_view path,
                                  std::error_code error) {
  return NewFileError(kOperationDelete, description, path, error);
}

}  // namespace zorv::file
