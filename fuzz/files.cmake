# SPDX-License-Identifier: GPL-3.0-or-later
# One fuzzer for each reader of the curve and parameter files.
quorvel_fuzzer(fuzz_volt SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_volt.cpp DEPS quorvel_files)
quorvel_fuzzer(fuzz_vol SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_vol.cpp DEPS quorvel_files)
quorvel_fuzzer(fuzz_cfg SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cfg.cpp DEPS quorvel_files)
quorvel_fuzzer(fuzz_volt_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_volt_listing.cpp
  DEPS quorvel_files)
quorvel_fuzzer(fuzz_journal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_journal.cpp DEPS quorvel_files)
quorvel_fuzzer(fuzz_volt_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_volt_load.cpp
  DEPS quorvel_files)
