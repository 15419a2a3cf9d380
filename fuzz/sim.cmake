# SPDX-License-Identifier: GPL-3.0-or-later
quorvel_fuzzer(fuzz_sim_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sim_commands.cpp
  DEPS quorvel_sim_model)
# The same bytes as a TCP stream cut into commands by the server's framing.
quorvel_fuzzer(fuzz_sim_framing SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sim_framing.cpp
  DEPS quorvel_sim_model)
