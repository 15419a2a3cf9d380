// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The series program file (.qvcfg): a format line "1:1", then one entry per line, each entry
// overriding the pulse parameter set for one or more measurements and naming the file, curve
// name and comment its curves are saved under. The reader is a pure function of the file's
// bytes; texts come back as UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/curve_params.h"

namespace quorvel {

inline constexpr int kSeriesSlotCount = 62;  // slots 0..61 can be set by an entry
inline constexpr int kSeriesMaxEntries = 54;
inline constexpr int kSeriesMaxRepetitions = 50;
inline constexpr int kSeriesMaxDelay = 9999;  // s
inline constexpr int kSeriesMaxNameChars = 9;
inline constexpr int kSeriesMaxCommentChars = 50;
inline constexpr int kSeriesMaxMeasurementNameChars = 64;
// A measurement sends at most this many potential-program values.
inline constexpr int kSeriesMaxProgramValues = 1200;
inline constexpr const char* kSeriesDefaultFile = "./seria_pomiarow.vol";

struct SeriesEntry {
    SeriesEntry();
    std::array<int32_t, kSeriesSlotCount> values{};  // 0, except 1 for slots 3, 6 and 8
    int repetitions = 1;
    int repetitionDelay = 0;  // s, before each repetition ("cdelay")
    int firstDelay = 0;       // s, before the first measurement of the entry ("cfirstdelay")
    bool waitForUser = false;
    std::string fileName = kSeriesDefaultFile;
    std::string curveName = "USER";
    std::string comment;
    std::string measurementName;
    std::vector<int16_t> potentialProgram;

    bool operator==(const SeriesEntry&) const = default;
};

enum class SeriesReadStatus {
    Ok,
    Empty,           // no byte, or no entry line after the format line
    WrongFormat,     // the first line is not exactly "1:1"
    BadLine,         // an entry line is not made of valid pairs
    OutOfLimit,      // repetitions, delays, slot number, name or comment length
    TooManyEntries,  // more than kSeriesMaxEntries entry lines
    ProgramTooLong,  // a potential program of more than kSeriesMaxProgramValues values
};

struct SeriesReadResult {
    SeriesReadStatus status = SeriesReadStatus::Empty;
    // Entry 0 is the first entry line: read and checked, never measured.
    std::vector<SeriesEntry> entries;
    // BadLine: the offending line (UTF-8). OutOfLimit, ProgramTooLong: the key concerned.
    std::string detail;
    int lineNumber = 0;  // 1-based line of the failure, 0 when none
};

// A loaded series and where it stands. Entry 0 is never measured; the measurements start with
// entry 1.
struct SeriesProgram {
    std::vector<SeriesEntry> entries;
    int current = 1;     // the entry being measured
    int repetition = 0;  // measurements already made of the current entry
    int total = 0;       // measurements made in the series
    int next = 1;        // the entry that follows

    int Count() const { return static_cast<int>(entries.size()); }
    // repetition, total := 0, next := 1; true (current := 1) when a measured entry exists.
    bool GoToFirstMeasured();
    // After a measurement: true when a further one follows (the same entry again or the next).
    bool Advance();
    const SeriesEntry& Current() const { return entries.at(static_cast<size_t>(current)); }
    // The wait before the coming measurement: "cfirstdelay" for the first of the entry, else
    // "cdelay" (s).
    int DelayBeforeMeasurement() const;
};

// The entry overrides the pulse set: every slot but 8, 50-52 (accessories), 60 (raw data) and
// 61 takes its value, slots 62 and 63 become 0, Averaging and MeasurementMode 1, and
// ProgramFlag tells whether the entry has a potential program.
void ApplySeriesEntry(const SeriesEntry& entry, CurveParams& pulse);

// Reads a whole series program file. Lines end in "\n" (a "\r" before it is dropped); reading
// stops at the first empty line. Limits abort the reading at once.
SeriesReadResult ReadSeriesProgram(std::string_view bytes);

// The value rule of the file: leading blanks, an optional sign, then digits up to the first
// other character; no digits give 0; values beyond int32 are held at its bounds.
int32_t SeriesInteger(std::string_view text);

}  // namespace quorvel
