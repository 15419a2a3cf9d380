# SPDX-License-Identifier: GPL-3.0-or-later
# Arbitrary bytes as the analyzer's frames to a running measurement.
quorvel_fuzzer(fuzz_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frames.cpp DEPS quorvel_analyzer)
