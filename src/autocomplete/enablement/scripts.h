#pragma once

#include <string_view>

// The integration scripts that connect a shell's completion to
// `zorv --autocomplete=ac:1:SHELL:WORD`. They run the words typed so far as
// arguments, never through eval, and take the candidates as data: nothing
// that the command line or a candidate holds is expanded or executed.
// Standard error and standard input of the request are closed to the
// terminal, so that nothing ever appears on the user's screen.
namespace zorv::enablement {

// The bash and zsh scripts begin with a test that any POSIX shell parses:
// evaluated by another shell they do nothing, silently.
std::string_view BashScript();
std::string_view ZshScript();
std::string_view PowershellScript();
std::string_view FishScript();

}  // namespace zorv::enablement
