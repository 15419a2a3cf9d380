// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the document keeps about a measurement series: the loaded program and where it stands,
// the wait in progress between two measurements, and the pieces of a potential program still
// to be sent.

#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/protocol.h"
#include "analyzer/series_program.h"
#include "document/scheduler.h"

namespace quorvel {

// What a series is doing between two of its measurements.
enum class SeriesWait { None, User, Countdown, NextStart };

struct SeriesState {
    SeriesProgram program;
    bool active = false;
    SeriesWait wait = SeriesWait::None;
    // The current entry is applied and its waits are over: the next Start measures at once.
    bool resume = false;
    Scheduler::TaskId task = Scheduler::kNoTask;
    int countdownSecond = 0;
    int countdownTotal = 0;
    // Grows whenever a series ends, so that a late confirmation of an ended one does nothing.
    uint64_t generation = 0;
    // Folder of the loaded program file; relative entry files were resolved against it.
    std::string folder;
    // The sound file played at the end of a series.
    std::string endSoundPath;

    // The potential program's continuation chunks, sent 1 ms apart after command 10.
    std::vector<protocol::ProgramChunk> chunks;
    size_t nextChunk = 0;
    Scheduler::TaskId chunkTask = Scheduler::kNoTask;
};

}  // namespace quorvel
