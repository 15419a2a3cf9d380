# SPDX-License-Identifier: GPL-3.0-or-later
# The undo history: recording a step and keeping it within its bounds, beside the command it
# guards, for stores of 10 .. 1000 curves.
add_executable(bench_undo ${CMAKE_CURRENT_LIST_DIR}/bench_undo.cpp)
target_link_libraries(bench_undo PRIVATE quorvel_core benchmark::benchmark)
quorvel_warnings(bench_undo)
