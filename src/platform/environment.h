#pragma once

#include <optional>
#include <string>

// The process environment, in UTF-8 (on Windows read from the UTF-16
// environment: the C runtime's getenv gives the ANSI code page).
namespace zorv::platform {

// The variable's value; nothing when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);

// Sets or removes a variable.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

}  // namespace zorv::platform
