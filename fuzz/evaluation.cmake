# SPDX-License-Identifier: GPL-3.0-or-later
quorvel_fuzzer(fuzz_substance_table SOURCES fuzz_substance_table.cpp DEPS quorvel_evaluation)
quorvel_fuzzer(fuzz_text_import SOURCES fuzz_text_import.cpp DEPS quorvel_files)
