# Test code is compiled without optimisation: it only drives the code under
# test, which keeps the build's own flags, and unoptimised it compiles in
# about half the time.
set(ZORV_TEST_COMPILE_OPTIONS -O0)

# Listing a test binary's tests runs it once; under an emulator (Wine, for the
# Windows build) the first runs also start the emulator's own services.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(ZORV_TEST_DISCOVERY_TIMEOUT 120)
else()
  set(ZORV_TEST_DISCOVERY_TIMEOUT 5)
endif()

# zorv_package(DEPS <targets...> [TEST_DEPS <targets...>])
#
# Declares the package of the current source folder: every *.cpp except
# *_test.cpp becomes the static library zorv_<path> (path below src/ with "/"
# turned into "_"), every *_test.cpp goes into the unit-test binary
# zorv_<path>_test, run by ctest. Includes are rooted at src/.
function(zorv_package)
  cmake_parse_arguments(PKG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "${rel}")
  set(target "zorv_${name}")
  file(GLOB all_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(sources "")
  set(tests "")
  foreach(f IN LISTS all_sources)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    else()
      list(APPEND sources "${f}")
    endif()
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
    target_link_libraries(${target} PUBLIC ${PKG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
    target_link_libraries(${target} INTERFACE ${PKG_DEPS})
  endif()
  if(tests AND ZORV_BUILD_TESTS)
    add_executable(${target}_test ${tests})
    target_link_libraries(${target}_test PRIVATE ${target} ${PKG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_options(${target}_test PRIVATE ${ZORV_TEST_COMPILE_OPTIONS})
    gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${ZORV_TEST_DISCOVERY_TIMEOUT}
      PROPERTIES LABELS unit ENVIRONMENT "ZORV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# zorv_e2e_test(NAME sources... [LABELS l...]): an end-to-end GoogleTest binary
# that runs after zorv and the sandbox are built.
function(zorv_e2e_test name)
  cmake_parse_arguments(E2E "" "" "LABELS" ${ARGN})
  add_executable(${name} ${E2E_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zorv_e2e_harness GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${ZORV_TEST_COMPILE_OPTIONS})
  add_dependencies(${name} zorv)
  if(TARGET zorv-sandbox)
    add_dependencies(${name} zorv-sandbox)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "e2e;${E2E_LABELS}")
endfunction()
