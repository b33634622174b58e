#include "protocol/osspecifics/os_info.h"

#include <fstream>

#include "platform/system.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::osspecifics {

const std::string_view OSIdentifier = platform::OSName();
const std::string_view OSArch = platform::OSArch();

namespace {

// The longest line the os-release reader accepts (64 KiB with its buffer).
constexpr size_t kMaxLineLength = 64 * 1024 - 1;

// Letters, digits, ";", "/", ",", space and tab. Of the white space that the
// expression names, line breaks and form feeds are left out: the name goes
// into the User-Agent header field, which cannot carry them, and a field
// that cannot be sent would make every request of the run fail.
bool isDistroChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case ';':
    case '/':
    case ',':
    case ' ':
    case '\t':
      return true;
    default:
      return false;
  }
}

bool matchesDistroInfo(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (!isDistroChar(c)) return false;
  }
  return true;
}

std::string_view trimQuotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string getLinuxDistroInfo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logger::Logf(localize::LogUseragentOsInspectionLinuxFileNotFound, path);
    return "";
  }
  std::string line;
  bool found = false;
  bool readError = false;
  while (std::getline(in, line)) {
    if (line.size() > kMaxLineLength) {
      readError = true;
      break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("NAME=", 0) == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    if (in.bad()) readError = true;
    logger::Logf(localize::LogUseragentOsInspectionLinuxFileParsingKeyNotFound, path);
    if (readError) logger::Logf(localize::LogUseragentOsInspectionLinuxFileParsingError, path);
    return "";
  }
  const size_t eq = line.find('=');
  if (line.find('=', eq + 1) != std::string::npos) {
    logger::Logf(localize::LogUseragentOsInspectionLinuxFileParsingFormatUnexpected, path);
    return "";
  }
  const std::string_view name = trimQuotes(std::string_view(line).substr(eq + 1));
  if (!matchesDistroInfo(name)) {
    logger::Logf(localize::LogUseragentOsInspectionLinuxFileParsingContentRegexMismatch, path,
                 userAgentDistroInfoRegexp);
    return "";
  }
  return std::string(name);
}

std::string GetOSInfoFor(std::string_view identifier, std::string_view arch,
                         const std::string& osReleasePath) {
  const std::string a(arch);
  if (identifier == "windows") return "Windows/" + a;
  if (identifier == "darwin") return "macOS/" + a;
  if (identifier == "linux") {
    const std::string distro = getLinuxDistroInfo(osReleasePath);
    if (distro.empty()) return "Linux/" + a;
    return "Linux/" + a + ", " + distro;
  }
  return "Other/" + a + ", " + std::string(identifier);
}

std::string GetOSInfo() {
  return GetOSInfoFor(OSIdentifier, OSArch, std::string(LinuxOSReleaseFilePath));
}

}  // namespace zorv::osspecifics
