#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::format::object {

// One property of an object listing: its label and a query on the body.
struct Property {
  std::string_view Label;
  std::string_view Query;
};

// The object listing of a body: without properties, the members and items
// of the body as indented key-value lines (members sorted by name, list
// items with "- "); with properties, one "label: text" line per property,
// a list or dictionary result listed below its label. `hideNullValues` leaves
// out properties whose query gives no single result or JSON null. Fails when
// the body is not JSON, not a list or dictionary without properties, or a
// list with properties.
usererr::Result<std::string> WriteOutputAsObject(std::string_view body,
                                                 std::span<const Property> properties,
                                                 bool hideNullValues);

}  // namespace zorv::format::object
