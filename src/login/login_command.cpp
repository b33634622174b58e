#include "login/login_command.h"

#include "usererr/usererr.h"

namespace zorv::login {

result::RunResult RunLoginCommand(const command::ParameterValueAccessor&) {
  return result::Error(usererr::NewFailure(localize::AppErrorNotImplemented)).Build();
}

}  // namespace zorv::login
