# SPDX-License-Identifier: GPL-3.0-or-later
quorvel_fuzzer(fuzz_calibration_file SOURCES fuzz_calibration_file.cpp DEPS quorvel_calibration)
