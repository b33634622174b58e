# Writes the manual page zorv(1) from what the built program prints, so that it
# follows the program's own help texts: the product line of `zorv --version`,
# the general help (`zorv help`), the command list (`zorv help all`) and the
# help of every client command's action (`zorv help ACTION`). A page that the
# program does not print (an error exit) is left out. The program runs in a
# home of its own, with no colours and a server address that answers nothing.
#
#   cmake -DZORV=path/to/zorv -DOUTPUT=zorv.1.gz -DWORKDIR=dir -DVERSION=1.0.0
#         "-DACTIONS=login;logout;..." -P manpage.cmake

foreach(var ZORV OUTPUT WORKDIR VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "manpage.cmake needs -D${var}=")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/home")

# Runs zorv with the arguments; sets out_var to its standard output, or to
# nothing when it failed.
function(run_zorv out_var)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env
      "HOME=${WORKDIR}/home" "XDG_CONFIG_HOME=${WORKDIR}/home/config"
      "XDG_CACHE_HOME=${WORKDIR}/home/cache" NO_COLOR=1 TERM=dumb COLUMNS=80
      "ZORV_DEFAULTSERVER=https://127.0.0.1:9" --unset=ZORV_CLIENTCONFIG
      --unset=ZORV_USE_TEST_THEME --unset=ZORV_SHELL_SPECIFIC_PATH --unset=ZORV_USERHOME
      "${ZORV}" ${ARGN}
    OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE rc TIMEOUT 20)
  if(NOT rc EQUAL 0)
    set(out "")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Text as roff input shown as it is: backslashes escaped, no line read as a
# request.
function(roff_verbatim out_var text)
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out_var} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_zorv(version_line --version)
string(STRIP "${version_line}" version_line)
if(version_line STREQUAL "")
  message(FATAL_ERROR "${ZORV} --version printed nothing")
endif()
string(REGEX REPLACE " *\\(.*$" "" product "${version_line}")

run_zorv(general help)
set(synopsis "zorv [OPTIONS] ACTION [GROUP/OBJECT] [PARAMS]")
if(general MATCHES "Usage: (zorv[^\n]*)")
  string(STRIP "${CMAKE_MATCH_1}" synopsis)
endif()
string(REPLACE "\\" "\\e" synopsis "${synopsis}")

set(page ".TH ZORV 1 \"\" \"zorv ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nzorv \\- ${product}\n")
string(APPEND page ".SH SYNOPSIS\n.B ${synopsis}\n")
string(APPEND page ".SH DESCRIPTION\n")
if(general STREQUAL "")
  string(APPEND page "${version_line}.\nRun\n.B zorv help\nfor the general help.\n")
else()
  roff_verbatim(block "${general}")
  string(APPEND page "${block}")
endif()

run_zorv(all help all)
if(NOT all STREQUAL "" AND NOT all STREQUAL general)
  roff_verbatim(block "${all}")
  string(APPEND page ".SH COMMANDS\n${block}")
endif()

string(REPLACE "," ";" ACTIONS "${ACTIONS}")
set(client_pages "")
foreach(action IN LISTS ACTIONS)
  run_zorv(text help "${action}")
  if(NOT text STREQUAL "" AND NOT text STREQUAL general)
    roff_verbatim(block "${text}")
    string(APPEND client_pages ".SS zorv ${action}\n${block}")
  endif()
endforeach()
if(NOT client_pages STREQUAL "")
  string(APPEND page ".SH CLIENT COMMANDS\n${client_pages}")
endif()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
get_filename_component(out_name "${OUTPUT}" NAME)
string(REGEX REPLACE "\\.gz$" "" plain_name "${out_name}")
file(WRITE "${out_dir}/${plain_name}" "${page}")
if(NOT plain_name STREQUAL out_name)
  file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${out_dir}/${plain_name}" FORMAT raw
       COMPRESSION GZip)
endif()
file(REMOVE_RECURSE "${WORKDIR}")
