# SPDX-License-Identifier: GPL-3.0-or-later
# Arbitrary bytes as the analyzer's frames to a running measurement.
quorvel_fuzzer(fuzz_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frames.cpp
  DEPS quorvel_analyzer quorvel_files)
# Arbitrary bytes as a series program file.
quorvel_fuzzer(fuzz_series_program SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_series_program.cpp
  DEPS quorvel_analyzer)
# Arbitrary text as the analyzer's address.
quorvel_fuzzer(fuzz_analyzer_address SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_analyzer_address.cpp
  DEPS quorvel_analyzer)
