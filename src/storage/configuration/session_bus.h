#pragma once

#include <string_view>

namespace zorv::configuration {

// Where the D-Bus client library would look for the session bus: the address
// in DBUS_SESSION_BUS_ADDRESS, the socket "bus" in XDG_RUNTIME_DIR, or a bus
// launched for the X display in DISPLAY. Empty for an unset variable.
struct SessionBusPlaces {
  std::string_view address;
  std::string_view runtimeDir;
  std::string_view display;
};

// The places of this process's environment.
SessionBusPlaces CurrentSessionBusPlaces();

// False only when none of the places can lead to a session bus, so that the
// Secret Service cannot answer and loading libsecret with its GLib stack
// would be wasted.
bool SessionBusMayBeReachable(const SessionBusPlaces& places);

}  // namespace zorv::configuration
