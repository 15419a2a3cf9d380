// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calibration/calibration.h"

namespace quorvel {

// Message text of a calibration status ("" for Ok), for the program and the command line alike.
const char* CalibrationMessage(CalibrationStatus status);

}  // namespace quorvel
