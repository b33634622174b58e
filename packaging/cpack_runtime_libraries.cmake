# Read by cpack (CPACK_PROJECT_CONFIG_FILE, generator expressions resolved at
# build time): the packages of the libraries that zorv loads only at run
# time, which dpkg-shlibdeps cannot see in its binary, found by running it on
# stubs linked against them. The libraries zorv needs (libcurl, libcrypto,
# libjq) become dependencies; the Secret Service library, without which the
# session is kept in a file, is recommended.
if(CPACK_GENERATOR STREQUAL "DEB")
  function(zorv_shlibdeps stub out_var)
    set(work "$<TARGET_FILE_DIR:zorv-runtime-libraries>/runtime-libraries")
    file(MAKE_DIRECTORY "${work}/debian")
    file(WRITE "${work}/debian/control" "Source: zorv\n\nPackage: zorv\nArchitecture: any\n")
    execute_process(COMMAND dpkg-shlibdeps -O -xlibc6 "${stub}" WORKING_DIRECTORY "${work}"
      OUTPUT_VARIABLE found ERROR_VARIABLE problem RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-shlibdeps on ${stub}: ${problem}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
    string(STRIP "${found}" found)
    set(${out_var} "${found}" PARENT_SCOPE)
  endfunction()
  zorv_shlibdeps("$<TARGET_FILE:zorv-runtime-libraries>" CPACK_DEBIAN_ZORV_PACKAGE_DEPENDS)
  zorv_shlibdeps("$<TARGET_FILE:zorv-optional-libraries>" CPACK_DEBIAN_ZORV_PACKAGE_RECOMMENDS)
endif()
