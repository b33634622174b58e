#pragma once

#include <string>
#include <vector>

// What the program does first, before anything is read or written.
namespace zorv::platform {

// Makes the standard streams safe to use: a closed one is opened on the null
// device (else the next file or socket opened would take its number, so
// that prompts read from it or output lands in it); a reader of standard
// output or of the error stream that went away does not end the process
// (such writes fail instead); a console is prepared (PrepareConsole).
void PrepareProcess();

// The words of the command line after the program's name, in UTF-8 (on
// Windows from the UTF-16 command line, not the ANSI code page's argv).
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace zorv::platform
