# SPDX-License-Identifier: GPL-3.0-or-later
# Curve processing: every smoothing method, spike removal, background, peaks and averaging on
# 10^4 .. 10^6 points. compare_processing.py runs it beside scipy on the same data.
add_executable(bench_processing ${CMAKE_CURRENT_LIST_DIR}/bench_processing.cpp)
target_link_libraries(bench_processing PRIVATE quorvel_processing benchmark::benchmark)
quorvel_warnings(bench_processing)
