# The Windows build: cross-compiled with cmake/toolchains/x86_64-w64-mingw32.cmake
# against the static libraries of scripts/windows-deps.sh (scripts/windows-build.sh
# does both).
#
# zorv.exe is one file: the libraries that the Linux build loads at run time
# (libcurl with OpenSSL and zlib, libcrypto, libjq with oniguruma) are linked
# into the packages that use them, and so are the C and C++ runtimes, so
# that nothing but Windows' own DLLs is needed beside it.

# Windows 10 and later; no min/max macros from <windows.h>.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX)
add_link_options(-static)

find_library(ONIG_LIBRARY onig REQUIRED)
# libjq calls into the shell's path helpers.
target_link_libraries(zorv_jq_headers INTERFACE "${JQ_LIBRARY}" "${ONIG_LIBRARY}" shlwapi shell32)

# Called after the packages and zorv are declared: the transport links
# libcurl, and the certificate functions libcrypto, where Linux loads them.
function(zorv_windows_link_runtime_libraries)
  target_link_libraries(zorv_protocol PUBLIC CURL::libcurl OpenSSL::Crypto)
  # zorv.exe starts under Wine with nothing beside it.
  add_test(NAME packaging.WindowsVersion
    COMMAND sh "${PROJECT_SOURCE_DIR}/packaging/windows/version_test.sh"
      "${CMAKE_CROSSCOMPILING_EMULATOR}" "$<TARGET_FILE:zorv>" "${ZORV_EFFECTIVE_VERSION}")
  set_tests_properties(packaging.WindowsVersion PROPERTIES LABELS packaging)
endfunction()
