# Writes the command definitions as C++ raw string literals into one source
# file, in the order given, so that the program carries them itself.
#
# cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.json|b.json|...> -P embed_definitions.cmake
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(delimiter "zorvdef")
set(body "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${input} contains the raw string delimiter ${delimiter}")
  endif()
  get_filename_component(name "${input}" NAME)
  string(APPEND body "    // ${name}\n    R\"${delimiter}(${text})${delimiter}\",\n")
endforeach()
list(LENGTH INPUTS count)
set(content "// Generated from src/clientcommands/definitions at build time; do not edit.
#include <array>
#include <string_view>

#include \"clientcommands/definitions.h\"

namespace zorv::clientcommands {

namespace {
constexpr std::array<std::string_view, ${count}> texts{
${body}};
}  // namespace

std::span<const std::string_view> commandDefinitions() { return texts; }

}  // namespace zorv::clientcommands
")
# Rewrite only on change so that an unchanged definition set does not
# trigger a rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
