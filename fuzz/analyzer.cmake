# SPDX-License-Identifier: GPL-3.0-or-later
# Arbitrary bytes as the analyzer's frames to a running measurement.
quorvel_fuzzer(fuzz_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frames.cpp DEPS quorvel_analyzer)
# Arbitrary bytes as a series program file.
quorvel_fuzzer(fuzz_series_program SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_series_program.cpp
  DEPS quorvel_analyzer)
