# SPDX-License-Identifier: GPL-3.0-or-later
# Frame handling of a running measurement against the real time the frames cover.
add_executable(bench_frames ${CMAKE_CURRENT_LIST_DIR}/bench_frames.cpp)
target_link_libraries(bench_frames PRIVATE quorvel_analyzer quorvel_document benchmark::benchmark)
quorvel_warnings(bench_frames)
