#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/usererr/usererr.h"

namespace zorv::osspecifics {

// Opens the address in the user's web browser without waiting for it. The
// browser is started as its own process, detached from the terminal's
// session, with the standard streams on the null device; the address is passed as
// one argument and never through a shell. The error carries the system's
// text when no browser could be started.
usererr::MaybeError OpenInUserAgent(const std::string& url);

// Replaces the browser opener (tests); an empty function restores the real
// one.
using UserAgentOpener = std::function<usererr::MaybeError(const std::string& url)>;
void SetOpenInUserAgent(UserAgentOpener opener);

// Waits one second so that the browser can come up before the console
// continues.
void GiveBrowserTimeToOpen();

// The command lines tried in order to open the address: each entry of the
// colon-separated $BROWSER list (split into words at white space; "%s" in a
// word stands for the address, otherwise the address is appended; "%%" is a
// percent sign), then the system's opener (platform::SystemBrowserCommand).
std::vector<std::vector<std::string>> BrowserCommands(const std::string& url,
                                                      const char* browserVariable);

// Starts the program (looked up in PATH) with the arguments and returns its
// process ID without waiting for it.
usererr::Result<platform::ProcessId> StartDetached(const std::vector<std::string>& argv);

}  // namespace zorv::osspecifics
