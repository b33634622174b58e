# Writes the command definitions as C++ raw string literals into one source
# file, in the order given, so that the program carries them itself. Besides
# the texts it writes them as one catalogue document (groups, object types,
# actions) with each definition's position as its Index, which the registry
# reads without decoding the definitions.
#
# cmake -DOUTPUT=<file.cpp> -DINPUTS=<a.json|b.json|...> -P embed_definitions.cmake
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(delimiter "zorvdef")
set(body "")
set(position 0)
set(objecttypes "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" text)
  # Index and WaitConfiguration of a client command are set here, not in its
  # definition.
  string(JSON members LENGTH "${text}")
  math(EXPR last "${members} - 1")
  foreach(member RANGE ${last})
    string(JSON key MEMBER "${text}" ${member})
    string(TOLOWER "${key}" key)
    if(key STREQUAL "index" OR key STREQUAL "waitconfiguration")
      message(FATAL_ERROR "${input} sets ${key} itself")
    endif()
  endforeach()
  # A missing object type files the command under the empty name.
  string(JSON objecttype ERROR_VARIABLE missing GET "${text}" objecttype)
  if(missing)
    set(objecttype "")
  endif()
  string(JSON action GET "${text}" action)
  string(MAKE_C_IDENTIFIER "type_${objecttype}" slot)
  if(NOT DEFINED ${slot})
    # Listed with a prefix: a CMake list drops empty elements.
    list(APPEND objecttypes "type_${objecttype}")
    set(${slot} "")
  else()
    string(APPEND ${slot} ",")
  endif()
  string(REGEX REPLACE "^[ \t\r\n]*{" "{\"Index\": ${position}," indexed "${text}")
  string(APPEND ${slot} "\"${action}\": ${indexed}")
  math(EXPR position "${position} + 1")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${input} contains the raw string delimiter ${delimiter}")
  endif()
  get_filename_component(name "${input}" NAME)
  string(APPEND body "    // ${name}\n    R\"${delimiter}(${text})${delimiter}\",\n")
endforeach()
set(catalogue "")
foreach(listed IN LISTS objecttypes)
  string(SUBSTRING "${listed}" 5 -1 objecttype)
  string(MAKE_C_IDENTIFIER "${listed}" slot)
  if(NOT catalogue STREQUAL "")
    string(APPEND catalogue ",")
  endif()
  string(APPEND catalogue "\"${objecttype}\": {\"actions\": {${${slot}}}}")
endforeach()
set(catalogue "{\"Groups\": {\"\": {\"ObjectTypes\": {${catalogue}}}}}")
string(REPEAT " " 64 padding)
list(LENGTH INPUTS count)
set(content "// Generated from src/command/clientregistry/definitions at build time; do not edit.
#include <array>
#include <string_view>

#include \"command/clientregistry/definitions.h\"
#include \"command/padded_text.h\"

namespace zorv::clientcommands {

namespace {
constexpr std::array<std::string_view, ${count}> texts{
${body}};

// The parser reads up to 64 bytes past the end of a document: spaces.
constexpr std::string_view catalogueText =
    R\"${delimiter}(${catalogue}${padding})${delimiter}\";
}  // namespace

std::span<const std::string_view> commandDefinitions() { return texts; }

command::PaddedText CommandCatalogue() {
  static_assert(command::PaddedText::kPadding == 64);
  const size_t size = catalogueText.size() - command::PaddedText::kPadding;
  return command::PaddedText(catalogueText.substr(0, size), catalogueText.size(), nullptr);
}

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
