// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/slot_names.h"

#include <array>
#include <charconv>
#include <string>

#include "core/ascii_text.h"
#include "core/curve_params.h"

namespace quorvel {

namespace {

// Translates between parameter slot numbers and their names through one table, in which a name's
// position is its slot number. SlotName indexes the table directly; SlotFromText tries the text as
// a decimal number, then searches the table, then accepts a pause family name without its number
// by calling itself with "1" added. Unused slots hold an empty string to keep the later names in
// place. Dropping or inserting a name would shift every slot after it, and a table that is too
// short would still compile, with empty names at its end.
constexpr std::array<std::string_view, kSlotCount> kNames = {"Technique",
                                                             "Sampling",
                                                             "Cell",
                                                             "Averaging",
                                                             "SweepMode",
                                                             "CurrentRange",
                                                             "MeasurementMode",
                                                             "Electrode",
                                                             "ChannelMask",
                                                             "StartPotential",
                                                             "EndPotential",
                                                             "StepOrRate",
                                                             "PulseAmplitude",
                                                             "PulseTime",
                                                             "WaitTime",
                                                             "DelayTime",
                                                             "PointCount",
                                                             "",
                                                             "StirTime",
                                                             "PauseCount",
                                                             "PauseMinutes1",
                                                             "PauseMinutes2",
                                                             "PauseMinutes3",
                                                             "PauseMinutes4",
                                                             "PauseMinutes5",
                                                             "PauseMinutes6",
                                                             "PauseMinutes7",
                                                             "PauseSeconds1",
                                                             "PauseSeconds2",
                                                             "PauseSeconds3",
                                                             "PauseSeconds4",
                                                             "PauseSeconds5",
                                                             "PauseSeconds6",
                                                             "PauseSeconds7",
                                                             "PausePotential1",
                                                             "PausePotential2",
                                                             "PausePotential3",
                                                             "PausePotential4",
                                                             "PausePotential5",
                                                             "PausePotential6",
                                                             "PausePotential7",
                                                             "CgmdeImpulseCount",
                                                             "CgmdeValveTime",
                                                             "CgmdePauseTime",
                                                             "CgmdeMode",
                                                             "CgmdeCalibCount",
                                                             "",
                                                             "ProcessedFlag",
                                                             "BackgroundSubtractedFlag",
                                                             "",
                                                             "StirrerSpeed",
                                                             "HammerForce",
                                                             "HammerPulseTime",
                                                             "StartPotentialOption",
                                                             "Day",
                                                             "Month",
                                                             "Year",
                                                             "Hour",
                                                             "Minute",
                                                             "Second",
                                                             "RawDataFlag",
                                                             "ProgramFlag",
                                                             "XRangeStart",
                                                             "XRangeEnd"};

}  // namespace

// Gives the same empty result for an unused slot and for an index out of range, so a caller cannot
// tell them apart by it. The view refers to the constant table and stays valid for the whole run.
std::string_view SlotName(int slotIndex) {
    // Has to come before the cast, which would turn a negative index into a huge one.
    if (slotIndex < 0 || slotIndex >= kSlotCount) return "";
    return kNames[static_cast<size_t>(slotIndex)];
}

// Numbers are tried first, and a text that is not entirely a number goes on to the names. "12"
// gives 12, "pulsetime" gives 13, and "12a" fails the number test, matches no name and gives
// nothing. Blanks are not trimmed, so " 12" finds no slot either.
std::optional<int> SlotFromText(std::string_view text) {
    int number = -1;
    // from_chars reads just the range of the view, so the text needs no terminating zero, and it
    // ignores the locale.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end must be reached, or "12a" would pass as 12. A number too large for int sets an error
    // instead, falls through to the names and finds none.
    if (error == std::errc() && end == text.data() + text.size()) {
        // An unused slot can be reached by number although it has no name: "17" gives 17. A
        // complete number outside the range, such as "64" or "-1", ends here without a name
        // search.
        if (number >= 0 && number < kSlotCount) return number;
        return std::nullopt;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        // Skips the unused slots, whose empty names must not be matched by an empty text.
        if (!kNames[static_cast<size_t>(i)].empty() &&
            SameIgnoringCase(kNames[static_cast<size_t>(i)], text)) {
            return i;
        }
    }
    // Reached after the table search has failed, so a full name such as "PauseSeconds3" is already
    // settled.
    for (std::string_view family : {"PauseMinutes", "PauseSeconds", "PausePotential"}) {
        // "PauseSeconds" is looked up again as "PauseSeconds1" and gives slot 27. The result is
        // dereferenced without a test because the table holds all three names with the 1 added;
        // renaming them there means changing this list as well. The inner call finds its name in
        // the table search, so the recursion goes one level deep.
        if (SameIgnoringCase(family, text)) return *SlotFromText(std::string(family) + "1");
    }
    return std::nullopt;
}

}  // namespace quorvel
