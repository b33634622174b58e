#pragma once

#include <optional>
#include <string>
#include <string_view>

// Lexical path helpers for '/'-separated paths. None of them touches the file
// system except Abs, which asks for the working directory.
namespace zorv::file {

inline constexpr char kPathSeparator = '/';

// The shortest equivalent path: repeated separators and "." elements are
// dropped, ".." removes the element before it (at the root it is dropped),
// no trailing separator except for "/" itself; the empty path is ".". The
// root is kept as it is: on Windows a drive ("C:/"), a server's share
// ("//server/share") or a long-form or device prefix ("//?/C:", "//./pipe").
std::string Clean(std::string_view path);

// All but the last element, cleaned; "." when the path has no separator.
std::string Dir(std::string_view path);

// The last element after trailing separators are removed; "." for the empty
// path and "/" for a path of separators only.
std::string Base(std::string_view path);

// The non-empty elements joined by separators and cleaned; "" when all are
// empty.
std::string Join(std::string_view a, std::string_view b);

// The cleaned absolute form of the path (relative paths are taken from the
// working directory, named by $PWD when that names it, so that a relative
// path and the absolute one the user types agree also below a symbolic
// link); nothing when the working directory is unknown.
std::optional<std::string> Abs(std::string_view path);

}  // namespace zorv::file
