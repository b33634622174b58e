#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

// Starting other programs. Programs are looked up in the search path and get
// their arguments as they are, never through a shell; a started program
// inherits nothing of this process but its environment (no descriptor or
// handle: not the connection to the server, nor one a library opened
// without close-on-exec).
namespace zorv::platform {

using ProcessId = std::int64_t;

// Starts the program with the arguments (argv[0] is the program) without
// waiting for it: detached from the terminal's session, with its standard
// streams on the null device and the default action for SIGPIPE.
std::error_code StartDetached(const std::vector<std::string>& argv, ProcessId& id);

// The command that opens the address in the user's default browser:
// xdg-open (open on macOS; rundll32 with url.dll's protocol handler on
// Windows).
std::vector<std::string> SystemBrowserCommand(const std::string& url);

// Collects the programs started with StartDetached that have ended.
void ReapEndedChildren();

// What RunAndCapture found.
struct RunResult {
  std::error_code error;  // not started, or std::errc::timed_out (then it was killed)
  int exitStatus = -1;    // the exit status, -1 when it ended by a signal
  std::string output;     // what it wrote to its standard output
};

// Runs the program with standard input and error on the null device, waits
// at most `timeout` for it to end and returns its standard output.
RunResult RunAndCapture(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// The command line that starts the program with exactly these arguments on
// Windows (each argument quoted as the C runtime's parser reads it back).
std::string WindowsCommandLine(const std::vector<std::string>& argv);

// --- For a budgeted worker process (POSIX) ---

// A pipe whose ends are closed on exec.
std::error_code MakePipe(int fds[2]);

// Closes every descriptor from `first` up, in a child after fork.
void CloseDescriptorsFrom(int first);

// The size of this process's address space in bytes; 0 where the system does
// not tell.
std::size_t AddressSpaceBytes();

}  // namespace zorv::platform
