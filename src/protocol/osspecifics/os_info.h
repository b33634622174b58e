#pragma once

#include <string>
#include <string_view>

namespace zorv::osspecifics {

// The operating system this program was built for: "windows", "darwin",
// "linux" or another name.
extern const std::string_view OSIdentifier;
// The processor architecture name, such as "amd64" or "arm64".
extern const std::string_view OSArch;
// Where Linux distributions describe themselves.
inline constexpr std::string_view LinuxOSReleaseFilePath = "/etc/os-release";
// What a distribution name may consist of before it goes into the user agent.
inline constexpr std::string_view userAgentDistroInfoRegexp = "^[a-zA-Z0-9;/, \\s]{1,64}$";

// The operating-system part of the user agent, such as "Linux/amd64, Debian
// GNU/Linux".
std::string GetOSInfo();

// The operating-system part for the given identifier, architecture and
// os-release file (the file is only read for "linux").
std::string GetOSInfoFor(std::string_view identifier, std::string_view arch,
                         const std::string& osReleasePath);

// The distribution name from the NAME line of an os-release file; empty when
// the file is missing, has no usable NAME line or the name holds characters a
// user agent must not carry. Each of these cases is traced.
std::string getLinuxDistroInfo(const std::string& path);

}  // namespace zorv::osspecifics
