# SPDX-License-Identifier: GPL-3.0-or-later
# The command line's value parsers use the standard library only, so they are built here
# without the Qt command-line program around them.
quorvel_fuzzer(fuzz_cli_values SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cli_values.cpp
  ${QUORVEL_SOURCE_ROOT}/src/cli/option_values.cpp)
target_include_directories(fuzz_cli_values PRIVATE ${QUORVEL_SOURCE_ROOT}/src)
