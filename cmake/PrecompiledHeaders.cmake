# Precompiled headers for the heavy third-party headers: the JSON library in the program's
# layers, GoogleTest and GoogleMock in the test suites. Each kind is compiled once, by a holder
# target, and every other target reuses it; that works because all targets of one build tree
# share the compiler flags that a precompiled header depends on.
option(VELM_PRECOMPILE_HEADERS "Precompile the JSON library and GoogleTest headers" ON)

set(velm_pch_standard_headers <algorithm> <functional> <map> <memory> <optional> <set> <sstream>
    <stdexcept> <string> <string_view> <utility> <vector>)

# GCC 12 reports some std::string concatenations that it inlines after a precompiled header as
# out-of-bounds copies (-Warray-bounds, -Wstringop-overflow), the same kind of false positive as
# its -Wrestrict ones; the identical code compiles cleanly without the header.
function(velm_pch_warnings target)
  set(gcc12 "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>")
  target_compile_options(${target} PRIVATE
    "$<${gcc12}:-Wno-array-bounds;-Wno-stringop-overflow>")
endfunction()

# velm_pch_holder(name HEADERS ... LIBS ...): an object library that compiles the header set.
function(velm_pch_holder name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  velm_warnings(${name})
endfunction()

# Every C++ library and executable made in `directory` (and below) reuses the holder's header,
# unless it sets DISABLE_PRECOMPILE_HEADERS.
function(velm_reuse_pch holder directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TYPE)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(kind MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT disabled)
      target_precompile_headers(${target} REUSE_FROM ${holder})
      velm_pch_warnings(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    velm_reuse_pch(${holder} ${subdirectory})
  endforeach()
endfunction()

# Called once every target exists.
function(velm_precompile_headers)
  if(NOT VELM_PRECOMPILE_HEADERS)
    return()
  endif()
  velm_pch_holder(velm_pch_json
    HEADERS <nlohmann/json.hpp> ${velm_pch_standard_headers}
    LIBS nlohmann_json::nlohmann_json)
  velm_reuse_pch(velm_pch_json ${PROJECT_SOURCE_DIR}/src)
  if(VELM_BUILD_TESTS)
    find_package(GTest REQUIRED)
    velm_pch_holder(velm_pch_tests
      HEADERS <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp> ${velm_pch_standard_headers}
      LIBS GTest::gmock nlohmann_json::nlohmann_json)
    # The header must be compiled with the flags of the test programs that reuse it.
    target_compile_options(velm_pch_tests PRIVATE ${velm_test_compile_options})
    velm_reuse_pch(velm_pch_tests ${PROJECT_SOURCE_DIR}/tests)
  endif()
endfunction()
