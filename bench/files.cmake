# SPDX-License-Identifier: GPL-3.0-or-later
# Reading and saving a large .volt file against a memory copy and a plain write + fsync.
add_executable(bench_files ${CMAKE_CURRENT_LIST_DIR}/bench_files.cpp)
target_link_libraries(bench_files PRIVATE quorvel_files benchmark::benchmark)
quorvel_warnings(bench_files)
