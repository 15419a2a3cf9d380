# SPDX-License-Identifier: GPL-3.0-or-later
# Appending one curve to .volt files of growing size: in place against a whole rewrite.
add_executable(bench_append ${CMAKE_CURRENT_LIST_DIR}/bench_append.cpp)
target_link_libraries(bench_append PRIVATE quorvel_files benchmark::benchmark)
quorvel_warnings(bench_append)
