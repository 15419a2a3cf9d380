# SPDX-License-Identifier: GPL-3.0-or-later
# Arbitrary bytes through the Windows-1250 / UTF-8 text codec.
quorvel_fuzzer(fuzz_text_codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_text_codec.cpp
  DEPS quorvel_core)
