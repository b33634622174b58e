#pragma once

#include <string>

namespace zorv::correlationid {

// The correlation ID of this run: a random version-4 UUID in canonical
// lower-case form, created on first use from the OS random source and fixed
// for the rest of the process. Aborts if the random source fails.
const std::string& CorrelationID();

// A fresh version-4 UUID (used for the run's ID; exposed for tests).
std::string NewUUIDv4();

}  // namespace zorv::correlationid
