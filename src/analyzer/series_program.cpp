// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/series_program.h"

#include <algorithm>
#include <limits>

#include "core/curve_params.h"
#include "core/text_codec.h"

namespace quorvel {

namespace {

// Turns the bytes of a series program file into entries, steps through the measured ones and
// writes an entry over a pulse parameter set. ReadSeriesProgram splits the text into lines and
// gives each entry line to ParseEntryLine, which cuts it into pairs for StorePair to check and
// store. The first failure comes back as a LineOutcome and discards the entries read so far, so a
// failed read yields no partial series. For the run, GoToFirstMeasured sets the counters,
// DelayBeforeMeasurement is asked before a measurement and Advance is called after it; the last
// two read the entry at current, which must exist.
constexpr std::string_view kFormatLine = "1:1";
// A pair is key, colon, quoted value, semicolon: {nr9:"-500";cdelay:"5";} holds two. There is no
// escape, so a value ends at the first quote followed by a semicolon.
constexpr std::string_view kPairOpen = ":\"";
constexpr std::string_view kPairClose = "\";";

enum class LineResult { Ok, Bad, OutOfLimit, ProgramTooLong };

struct LineOutcome {
    LineResult result = LineResult::Ok;
    std::string key;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An item without digits counts as 0, so "5,,7" gives 5, 0, 7, while "5," gives just 5. Empty text
// gives an empty program, which ApplySeriesEntry takes as no program.
std::vector<int16_t> ParseProgram(std::string_view text) {
    std::vector<int16_t> values;
    if (text.empty()) return values;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // A comma closing the list adds no value.
        if (comma == std::string_view::npos && item.empty() && !values.empty()) break;
        // Keeps the low 16 bits instead of clamping: 40000 is stored as -25536 and 65536 as 0.
        const auto low = static_cast<uint16_t>(static_cast<uint32_t>(SeriesInteger(item)));
        values.push_back(static_cast<int16_t>(low));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return values;
}

// Stores one pair into the entry; false with the outcome set when the key is unknown or the
// value breaks its limit.
bool StorePair(std::string_view key, std::string_view value, SeriesEntry& e, int& slotKeys,
               LineOutcome& out) {
    // Records the failure and returns false, so a check can leave StorePair in one statement.
    const auto limit = [&](LineResult r) {
        out.result = r;
        out.key = std::string(key);
        return false;
    };
    if (key.size() > 2 && key.substr(0, 2) == "nr") {
        const int32_t number = SeriesInteger(key.substr(2));
        if (number < 0 || number >= kSeriesSlotCount) return limit(LineResult::OutOfLimit);
        e.values[static_cast<size_t>(number)] = SeriesInteger(value);
        // Counts pairs, not distinct slots; ParseEntryLine needs the count to accept a full line
        // without its brace.
        ++slotKeys;
    } else if (key == "*") {
        e.repetitions = SeriesInteger(value);
        if (e.repetitions > kSeriesMaxRepetitions) return limit(LineResult::OutOfLimit);
    } else if (key == "cdelay") {
        e.repetitionDelay = SeriesInteger(value);
        if (e.repetitionDelay > kSeriesMaxDelay) return limit(LineResult::OutOfLimit);
    } else if (key == "cfirstdelay") {
        e.firstDelay = SeriesInteger(value);
        if (e.firstDelay > kSeriesMaxDelay) return limit(LineResult::OutOfLimit);
    } else if (key == "bwaitinput") {
        e.waitForUser = SeriesInteger(value) != 0;
    } else if (key == "fname") {
        e.fileName = Cp1250ToUtf8(std::string(value));
    } else if (key == "cname") {
        // Lengths count the file's single-byte characters.
        if (value.size() > kSeriesMaxNameChars) return limit(LineResult::OutOfLimit);
        e.curveName = Cp1250ToUtf8(std::string(value));
    } else if (key == "ccomment") {
        if (value.size() > kSeriesMaxCommentChars) return limit(LineResult::OutOfLimit);
        e.comment = Cp1250ToUtf8(std::string(value));
    } else if (key == "mesname") {
        // Shown nowhere by the measurement, so a longer name is cut rather than refused.
        e.measurementName =
            Cp1250ToUtf8(std::string(value.substr(0, kSeriesMaxMeasurementNameChars)));
    } else if (key == "potentialProgram") {
        e.potentialProgram = ParseProgram(value);
        if (e.potentialProgram.size() > static_cast<size_t>(kSeriesMaxProgramValues))
            return limit(LineResult::ProgramTooLong);
    } else {
        // The key stays empty here because ReadSeriesProgram reports the whole line for a bad one.
        out.result = LineResult::Bad;
        return false;
    }
    return true;
}

// Reads pairs until the text after one is exactly the closing brace. "{}" is bad because it holds
// no pair, and so is a line with a blank after the brace. Pairs stored before a failure stay in e,
// which the caller then drops.
LineOutcome ParseEntryLine(std::string_view line, SeriesEntry& e) {
    LineOutcome out;
    if (line.empty() || line.front() != '{') {
        out.result = LineResult::Bad;
        return out;
    }
    size_t pos = 1;
    int slotKeys = 0;
    while (true) {
        const size_t open = line.find(kPairOpen, pos);
        if (open == std::string_view::npos) break;
        const size_t close = line.find(kPairClose, open + kPairOpen.size());
        if (close == std::string_view::npos) break;
        const std::string_view key = line.substr(pos, open - pos);
        const size_t valueStart = open + kPairOpen.size();
        const std::string_view value = line.substr(valueStart, close - valueStart);
        if (!StorePair(key, value, e, slotKeys, out)) return out;
        pos = close + kPairClose.size();
        const std::string_view rest = line.substr(pos);
        if (rest == "}") return out;
        // A line of every slot may go without its closing brace.
        if (rest.empty() && slotKeys == kSeriesSlotCount) return out;
    }
    out.result = LineResult::Bad;
    return out;
}

}  // namespace

// Slots the line does not name keep these defaults. ApplySeriesEntry copies them too, so an
// unnamed slot is reset in the pulse set, apart from those it skips.
SeriesEntry::SeriesEntry() {
    values[slot::Averaging] = 1;
    values[slot::MeasurementMode] = 1;
    values[slot::ChannelMask] = 1;
}

int32_t SeriesInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // One above the int32 maximum, so that "-2147483648" still comes out exactly after negation.
    // Capping at each digit also keeps value * 10 far from int64 overflow, however long the
    // number; the final clamp brings a positive 2147483648 down to 2147483647.
    constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = std::min(kCap, value * 10 + (text[i] - '0'));
        ++i;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The counters are reset even when false is returned; current is then left alone. Two entries are
// the minimum because entry 0 is not measured.
bool SeriesProgram::GoToFirstMeasured() {
    repetition = 0;
    total = 0;
    next = 1;
    if (Count() < 2) return false;
    current = 1;
    return true;
}

bool SeriesProgram::Advance() {
    ++total;
    ++repetition;
    // With repetitions 2, the first call makes repetition 1 and stays on the entry; the second
    // makes it 2 and moves on. Zero or a negative number passes the reader and still gives one
    // measurement.
    if (repetition < entries.at(static_cast<size_t>(current)).repetitions) return true;
    repetition = 0;
    ++next;
    // At the end of the series current stays on the last measured entry, so Current() remains
    // valid.
    if (next < 1 || next >= Count()) return false;
    current = next;
    return true;
}

int SeriesProgram::DelayBeforeMeasurement() const {
    const SeriesEntry& e = Current();
    // Advance puts repetition back to 0 when it changes entry, which is what marks the first
    // measurement here.
    return repetition == 0 ? e.firstDelay : e.repetitionDelay;
}

void ApplySeriesEntry(const SeriesEntry& entry, CurveParams& pulse) {
    for (int s = 0; s < kSeriesSlotCount; ++s) {
        switch (s) {
            // These slots keep what the pulse set already holds, whatever the entry says;
            // ProgramFlag is derived below from the program itself.
            case slot::ChannelMask:
            case slot::StirrerSpeed:
            case slot::HammerForce:
            case slot::HammerPulseTime:
            case slot::RawDataFlag:
            case slot::ProgramFlag:
                continue;
            default:
                pulse[s] = entry.values[static_cast<size_t>(s)];
        }
    }
    pulse[slot::XRangeStart] = 0;
    pulse[slot::XRangeEnd] = 0;
    // Set after the loop, so values the entry gives for these two slots have no effect.
    pulse[slot::Averaging] = 1;
    pulse[slot::MeasurementMode] = 1;
    pulse[slot::ProgramFlag] = entry.potentialProgram.empty() ? 0 : 1;
}

SeriesReadResult ReadSeriesProgram(std::string_view bytes) {
    SeriesReadResult result;
    if (bytes.empty()) return result;
    size_t pos = 0;
    int lineNumber = 0;
    // Returns false at the end of the bytes, so a final newline does not produce an extra empty
    // line. The lines are views into bytes, and lineNumber counts each one handed out.
    const auto nextLine = [&](std::string_view& line) {
        if (pos >= bytes.size()) return false;
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        ++lineNumber;
        return true;
    };
    std::string_view line;
    // The result can be ignored: bytes is not empty here, so a first line exists, even if it has
    // no characters.
    nextLine(line);
    if (line != kFormatLine) {
        result.status = SeriesReadStatus::WrongFormat;
        result.lineNumber = 1;
        return result;
    }
    while (nextLine(line) && !line.empty()) {
        // Tested before parsing, so an excess line is reported as such even when it is also
        // malformed. Entry 0 counts towards the limit, which leaves 53 measured entries at most.
        if (static_cast<int>(result.entries.size()) == kSeriesMaxEntries) {
            result.status = SeriesReadStatus::TooManyEntries;
            result.lineNumber = lineNumber;
            result.entries.clear();
            return result;
        }
        SeriesEntry entry;
        const LineOutcome outcome = ParseEntryLine(line, entry);
        if (outcome.result != LineResult::Ok) {
            result.status = outcome.result == LineResult::Bad ? SeriesReadStatus::BadLine
                            : outcome.result == LineResult::OutOfLimit
                                ? SeriesReadStatus::OutOfLimit
                                : SeriesReadStatus::ProgramTooLong;
            result.detail =
                outcome.result == LineResult::Bad ? Cp1250ToUtf8(std::string(line)) : outcome.key;
            result.lineNumber = lineNumber;
            result.entries.clear();
            return result;
        }
        result.entries.push_back(std::move(entry));
    }
    if (result.entries.empty()) return result;
    // The first entry line only sets the scene; its measurement name is not carried.
    result.entries.front().measurementName.clear();
    result.status = SeriesReadStatus::Ok;
    return result;
}

}  // namespace quorvel
