#include "app/server_command.h"

#include "usererr/usererr.h"

namespace zorv::app {

result::RunResult runServerCommand(const std::string& action, command::lexer::Lexer& lex) {
  (void)action;
  (void)lex;
  return result::Error(usererr::NewFailure(localize::AppErrorNotImplemented)).Build();
}

}  // namespace zorv::app
