# Installation and the Debian package.
#
# Components: "zorv" (the client, its manual page zorv(1) and the bash, zsh and
# fish completion drop-ins) and "sandbox" (zorv-sandbox, the local CLI server; left
# out of a plain `cmake --install`, installed with `--component sandbox`).
# The manual page is generated at build time (cmake/manpage.py) from what the
# built program prints, the embedded client command definitions and the
# README's table of environment variables, so it follows them.
include(GNUInstallDirs)

set(zorv_manpage "${PROJECT_BINARY_DIR}/man/zorv.1.gz")
file(GLOB zorv_client_definitions CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/command/clientregistry/definitions/*.json")
add_custom_command(
  OUTPUT "${zorv_manpage}"
  COMMAND python3 "${PROJECT_SOURCE_DIR}/cmake/manpage.py" "$<TARGET_FILE:zorv>"
          "$<TARGET_FILE:zorv-sandbox>" "${zorv_manpage}" "${PROJECT_BINARY_DIR}/man/run"
          "${ZORV_EFFECTIVE_VERSION}" "${PROJECT_SOURCE_DIR}"
  DEPENDS zorv zorv-sandbox "${PROJECT_SOURCE_DIR}/cmake/manpage.py"
          "${PROJECT_SOURCE_DIR}/README.md" ${zorv_client_definitions}
  COMMENT "Generating the manual page zorv(1)")
add_custom_target(zorv-manpage ALL DEPENDS "${zorv_manpage}")

install(TARGETS zorv RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT zorv)
install(FILES "${zorv_manpage}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT zorv)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/completions/zorv.bash"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME zorv
  COMPONENT zorv)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/completions/_zorv"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" COMPONENT zorv)
# fish reads the completions of packages from vendor_completions.d.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/completions/zorv.fish"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" COMPONENT zorv)
install(TARGETS zorv-sandbox RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT sandbox
  EXCLUDE_FROM_ALL)

# Debian packages, one per component: zorv_VERSION_ARCH.deb and
# zorv-sandbox_VERSION_ARCH.deb. Library dependencies are computed by
# dpkg-shlibdeps from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorv)
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_CONTACT "zorv maintainers <zorv@ostrel.example>")
if(ZORV_EFFECTIVE_VERSION STREQUAL "DEV")
  set(CPACK_PACKAGE_VERSION "0~dev")
else()
  set(CPACK_PACKAGE_VERSION "${ZORV_EFFECTIVE_VERSION}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zorv sandbox)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_ZORV_PACKAGE_NAME zorv)
set(CPACK_DEBIAN_SANDBOX_PACKAGE_NAME zorv-sandbox)
# The first line of a description is the package's summary.
set(CPACK_COMPONENT_ZORV_DESCRIPTION "command-line client of the CLI server
Logs in to a global account, chooses a target in the account hierarchy and
runs the commands of the catalogue that it downloads from the CLI server.")
set(CPACK_COMPONENT_SANDBOX_DESCRIPTION "local CLI server for trying zorv
Serves the CLI server protocol with seeded accounts on the loopback interface.")
# zorv loads libcurl, libcrypto, libjq and libsecret only at run time, so
# dpkg-shlibdeps does not see them in its binary: at packaging time it is run
# on stubs linked against them (packaging/cpack_runtime_libraries.cmake).
add_executable(zorv-runtime-libraries EXCLUDE_FROM_ALL
  "${PROJECT_SOURCE_DIR}/packaging/runtime_libraries.c")
target_link_libraries(zorv-runtime-libraries PRIVATE -Wl,--no-as-needed CURL::libcurl
  OpenSSL::Crypto "${JQ_LIBRARY}")
add_executable(zorv-optional-libraries EXCLUDE_FROM_ALL
  "${PROJECT_SOURCE_DIR}/packaging/runtime_libraries.c")
target_link_libraries(zorv-optional-libraries PRIVATE -Wl,--no-as-needed PkgConfig::SECRET)
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/CPackRuntimeLibraries.cmake"
  INPUT "${PROJECT_SOURCE_DIR}/packaging/cpack_runtime_libraries.cmake")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackRuntimeLibraries.cmake")
include(CPack)

add_test(NAME packaging.ManualPage
  COMMAND sh "${PROJECT_SOURCE_DIR}/packaging/manpage_test.sh" "${zorv_manpage}"
          "${PROJECT_SOURCE_DIR}/README.md")
set_tests_properties(packaging.ManualPage PROPERTIES LABELS packaging)
