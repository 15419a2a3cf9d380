# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_sim ${CMAKE_CURRENT_LIST_DIR}/bench_sim.cpp)
target_link_libraries(bench_sim PRIVATE quorvel_sim_model benchmark::benchmark)
quorvel_warnings(bench_sim)
