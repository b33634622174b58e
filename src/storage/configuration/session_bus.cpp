#include "storage/configuration/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace zorv::configuration {
namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

SessionBusPlaces CurrentSessionBusPlaces() {
  return {variable("DBUS_SESSION_BUS_ADDRESS"), variable("XDG_RUNTIME_DIR"), variable("DISPLAY")};
}

bool SessionBusMayBeReachable(const SessionBusPlaces& places) {
  if (!places.address.empty() || !places.display.empty()) return true;
  if (places.runtimeDir.empty()) return false;
  const std::string socket = std::string(places.runtimeDir) + "/bus";
  struct stat status {};
  return ::stat(socket.c_str(), &status) == 0;
}

}  // namespace zorv::configuration
