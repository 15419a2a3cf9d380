# SPDX-License-Identifier: GPL-3.0-or-later
# Small helpers shared by every folder: warnings, sanitizers, libraries and tests.

set(QUORVEL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# quorvel_library(NAME SOURCES ... [DEPS ...] [QT ...])
# A static library whose headers are included as "<layer>/<file>.h" from src/.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${QUORVEL_SOURCE_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quorvel_warnings(${name})
endfunction()

# quorvel_gtest(NAME LABEL domain|document|e2e|gui SOURCES ... [DEPS ...])
# One GoogleTest executable, registered test by test with ctest under LABEL.
function(quorvel_gtest name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${QUORVEL_SOURCE_ROOT}/src ${QUORVEL_SOURCE_ROOT}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  quorvel_warnings(${name})
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABEL}" DISCOVERY_TIMEOUT 60)
endfunction()
