#pragma once

#include <functional>
#include <string_view>

#include "format/jsonutil/simple_path.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

// Gives the rows a query of member names ending in one iteration
// (".value[]") selects from a body, decoded one at a time, so that a long
// list is never decoded whole: `row` is called with each item of the list
// in order and may stop the walk by returning false.
//
// Returns true when the whole body was read and every row handed over. Returns
// false (after any number of rows) whenever the query's results may be other
// than the items of one list: the path is not of that shape, the body is not
// valid JSON, a value on the path is not an object (or, at its end, not a
// list), a member on the path is missing or named twice, or `row` stopped.
// The caller then decodes the whole body and runs the query on it, which
// gives the engine's answer in every case.
bool ForEachRow(std::string_view body, const SimplePath& rows,
                const std::function<bool(const Value&)>& row);

}  // namespace zorv::format::jsonutil
