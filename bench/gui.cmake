# SPDX-License-Identifier: GPL-3.0-or-later
# The graph's refresh against a bare replot of the plotting library with the same data.
if(TARGET quorvel_gui_lib)
  add_executable(bench_graph ${CMAKE_CURRENT_LIST_DIR}/bench_graph.cpp)
  target_link_libraries(bench_graph PRIVATE quorvel_gui_lib benchmark::benchmark)
  quorvel_warnings(bench_graph)
endif()
