# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_sim ${CMAKE_CURRENT_LIST_DIR}/bench_sim.cpp)
target_link_libraries(bench_sim PRIVATE quorvel_sim_model benchmark::benchmark)
quorvel_warnings(bench_sim)

# The simulator as the server runs it: event loop, timer slices and a loopback client.
if(TARGET quorvel_sim_server)
  add_executable(bench_sim_server ${CMAKE_CURRENT_LIST_DIR}/bench_sim_server.cpp)
  target_link_libraries(bench_sim_server PRIVATE quorvel_sim_server benchmark::benchmark)
  quorvel_warnings(bench_sim_server)
endif()
