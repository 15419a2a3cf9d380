// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/protocol.h"

#include <algorithm>

namespace quorvel::protocol {

// Converts command structs to bytes of a fixed command buffer and back, and does the same for the
// analyzer's reply frames, so both ends share one set of offsets. A command writer puts the code
// in byte 0 and the fields at fixed places; the matching reader, where there is one, checks that
// code first and returns an empty optional on a mismatch. The values of a potential program that
// follow its first two are cut up by SplitProgram, and WriteProgramChunk encodes one piece per
// command. DecodeFrame selects a layout by byte 0, and the Encode functions produce those same
// layouts. Nothing is remembered between calls.
void WritePulseCommand(const PulseCommand& cmd, CommandBytes& out) {
    uint8_t* b = out.data();
    PutU8(b, command::PulseParams);
    PutU16(b + 1, kPulseCommandLength);
    // The 64 slots of 4 bytes from byte 3 end at 259, where the phases start, and the 20 phases of
    // 2 bytes end at 299, where E1 starts. Another slot or phase would shift the later offsets and
    // the command length.
    for (int i = 0; i < kSlotCount; ++i) PutI32(b + pulse_offset::Slots + 4 * i, cmd.params[i]);
    for (int i = 0; i < kPhaseCount; ++i) PutU16(b + pulse_offset::Phases + 2 * i, cmd.phases[i]);
    PutU16(b + pulse_offset::E1, cmd.e1);
    PutU16(b + pulse_offset::E2, cmd.e2);
    PutU16(b + pulse_offset::E3, cmd.e3);
    PutU16(b + pulse_offset::Step, cmd.step);
    PutU16(b + pulse_offset::FirstDelay, cmd.firstDelay);
    // The rest time takes 4 bytes, from 309 to 312, which is why the drops follow at 313; a rest
    // time of 40000 ms therefore survives the trip, while a 16-bit field would read back as
    // -25536.
    PutI32(b + pulse_offset::RestTime, cmd.restTime);
    PutU16(b + pulse_offset::Drops, cmd.drops);
}

void WriteLinearCommand(const LinearCommand& cmd, CommandBytes& out) {
    uint8_t* b = out.data();
    PutU8(b, command::LinearParams);
    PutU16(b + 1, kLinearCommandLength);
    for (int i = 0; i < linear_offset::LinearSlotCount; ++i) {
        PutI32(b + linear_offset::Slots + 4 * i, cmd.params[i]);
    }
    // Slots 0 to 61 end at 3 + 4 * 62 = 251, so these two fixed bytes fill the gap before the flag
    // at 253. ReadLinearCommand does not look at them.
    PutU8(b + linear_offset::Marker0, 0x00);
    PutU8(b + linear_offset::Marker1, 0x28);
    PutU16(b + linear_offset::StartPotentialFlag, cmd.startPotentialFlag);
    PutU16(b + linear_offset::Drops, cmd.drops);
}

void WriteAccessoryCommand(const AccessoryCommand& cmd, CommandBytes& out) {
    uint8_t* b = out.data();
    PutU8(b, command::Accessories);
    // With no length field in this command, the values start right after the code byte.
    PutU16(b + 1, cmd.stirrerSpeed);
    PutU16(b + 3, cmd.hammerForce);
    PutU16(b + 5, cmd.hammerPulseTime);
    PutU8(b + 7, cmd.purge ? 1 : 0);
    PutU8(b + 8, cmd.stirring ? 1 : 0);
    PutU8(b + 9, cmd.hammerTest ? 1 : 0);
    PutU8(b + 10, cmd.valveTest ? 1 : 0);
}

void WriteStopCommand(CommandBytes& out) {
    PutU8(out.data(), command::Stop);
}

void WriteDropTestStart(const DropTestCommand& cmd, CommandBytes& out) {
    uint8_t* b = out.data();
    PutU8(b, command::DropTestStart);
    PutU16(b + 1, cmd.hammerForce);
    PutU16(b + 3, cmd.hammerPulseTime);
    PutU16(b + 5, cmd.valveTime);
    PutU16(b + 7, cmd.pause);
    PutU16(b + 9, cmd.potential);
    PutU8(b + 11, cmd.potentialOn ? 1 : 0);
}

void WriteDropTestEnd(CommandBytes& out) {
    PutU8(out.data(), command::DropTestEnd);
}

void WriteProgramChunk(bool last, std::span<const int16_t> values, CommandBytes& out) {
    // The cut comes before the length and count are written, so both describe the values really
    // sent: 100 values give a length of 206, well inside the 320-byte buffer. An empty span would
    // write a count of 0, which ReadProgramChunk rejects.
    const int n = static_cast<int>(std::min<size_t>(values.size(), kProgramChunkMax));
    uint8_t* b = out.data();
    PutU8(b, command::ProgramContinuation);
    PutU16(b + 1, ProgramChunkLength(n));
    PutU8(b + 3, last ? 1 : 0);
    PutU16(b + 4, n);
    for (int i = 0; i < n; ++i) PutU16(b + 6 + 2 * i, values[i]);
}

std::vector<ProgramChunk> SplitProgram(std::span<const int16_t> program) {
    std::vector<ProgramChunk> chunks;
    // The first two values are skipped because a start with a program carries them as E1 and E2 of
    // the pulse command.
    size_t next = 2;
    while (next < program.size()) {
        const size_t remaining = program.size() - next;
        const size_t n = std::min<size_t>(remaining, kProgramChunkMax);
        ProgramChunk chunk;
        // Compares what was left before this cut, not after it. A program of 150 values leaves
        // 148, giving a chunk of 100 marked 0 and one of 48 marked last; one of 202 values gives
        // two chunks of 100, both marked 0.
        chunk.last = remaining < static_cast<size_t>(kProgramChunkMax);
        chunk.values.assign(program.begin() + static_cast<std::ptrdiff_t>(next),
                            program.begin() + static_cast<std::ptrdiff_t>(next + n));
        chunks.push_back(std::move(chunk));
        next += n;
    }
    return chunks;
}

uint8_t CommandCode(const CommandBytes& bytes) {
    return bytes[0];
}

std::optional<PulseCommand> ReadPulseCommand(const CommandBytes& bytes) {
    const uint8_t* b = bytes.data();
    if (b[0] != command::PulseParams || GetU16(b + 1) != kPulseCommandLength) return std::nullopt;
    PulseCommand cmd;
    for (int i = 0; i < kSlotCount; ++i) cmd.params[i] = GetI32(b + pulse_offset::Slots + 4 * i);
    // The signed read matters here: an unused phase, -1, travels as 0xFFFF and must come back as
    // -1, not 65535.
    for (int i = 0; i < kPhaseCount; ++i) cmd.phases[i] = GetI16(b + pulse_offset::Phases + 2 * i);
    cmd.e1 = GetI16(b + pulse_offset::E1);
    cmd.e2 = GetI16(b + pulse_offset::E2);
    cmd.e3 = GetI16(b + pulse_offset::E3);
    cmd.step = GetI16(b + pulse_offset::Step);
    cmd.firstDelay = GetI16(b + pulse_offset::FirstDelay);
    cmd.restTime = GetI32(b + pulse_offset::RestTime);
    cmd.drops = GetI16(b + pulse_offset::Drops);
    return cmd;
}

std::optional<LinearCommand> ReadLinearCommand(const CommandBytes& bytes) {
    const uint8_t* b = bytes.data();
    if (b[0] != command::LinearParams || GetU16(b + 1) != kLinearCommandLength) {
        return std::nullopt;
    }
    // Slots 62 and 63 are not on the wire, so they keep the initial content of the struct.
    LinearCommand cmd;
    for (int i = 0; i < linear_offset::LinearSlotCount; ++i) {
        cmd.params[i] = GetI32(b + linear_offset::Slots + 4 * i);
    }
    cmd.startPotentialFlag = GetI16(b + linear_offset::StartPotentialFlag);
    cmd.drops = GetI16(b + linear_offset::Drops);
    return cmd;
}

std::optional<AccessoryCommand> ReadAccessoryCommand(const CommandBytes& bytes) {
    const uint8_t* b = bytes.data();
    if (b[0] != command::Accessories) return std::nullopt;
    AccessoryCommand cmd;
    cmd.stirrerSpeed = GetI16(b + 1);
    cmd.hammerForce = GetI16(b + 3);
    cmd.hammerPulseTime = GetI16(b + 5);
    cmd.purge = b[7] != 0;
    cmd.stirring = b[8] != 0;
    cmd.hammerTest = b[9] != 0;
    cmd.valveTest = b[10] != 0;
    return cmd;
}

std::optional<DropTestCommand> ReadDropTestStart(const CommandBytes& bytes) {
    const uint8_t* b = bytes.data();
    if (b[0] != command::DropTestStart) return std::nullopt;
    DropTestCommand cmd;
    cmd.hammerForce = GetI16(b + 1);
    cmd.hammerPulseTime = GetI16(b + 3);
    cmd.valveTime = GetI16(b + 5);
    cmd.pause = GetI16(b + 7);
    cmd.potential = GetI16(b + 9);
    cmd.potentialOn = b[11] != 0;
    return cmd;
}

std::optional<ProgramChunk> ReadProgramChunk(const CommandBytes& bytes) {
    const uint8_t* b = bytes.data();
    if (b[0] != command::ProgramContinuation) return std::nullopt;
    const int n = GetU16(b + 4);
    // The range test must come before the resize and the loop, since the count is taken from the
    // bytes as received. The length must also agree with it: 48 values need 6 + 96 = 102.
    if (n < 1 || n > kProgramChunkMax || GetU16(b + 1) != ProgramChunkLength(n)) {
        return std::nullopt;
    }
    ProgramChunk chunk;
    chunk.last = b[3] != 0;
    chunk.values.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) chunk.values[static_cast<size_t>(i)] = GetI16(b + 6 + 2 * i);
    return chunk;
}

// The pointer must have 60 readable bytes. An unknown type is no error: the result carries that
// type and defaults elsewhere.
Frame DecodeFrame(const uint8_t* b) {
    Frame f;
    f.type = b[0];
    switch (f.type) {
        case frame::PulseSamples: {
            f.end = b[1] != 0;
            f.length = GetU16(b + 2);
            f.point = GetU16(b + 4);
            f.curve = GetU16(b + 6);
            // A length of 8 or less means no samples, and an odd byte at the end is dropped: 12
            // gives 2 samples, 11 gives 1. The length itself is kept as sent, even when the count
            // is capped.
            const int n = f.length > kFrameHeaderSize ? (f.length - kFrameHeaderSize) / 2 : 0;
            f.sampleCount = std::min(n, kMaxPulseSamples);
            for (int i = 0; i < f.sampleCount; ++i) {
                f.samples[static_cast<size_t>(i)] = GetI16(b + kFrameHeaderSize + 2 * i);
            }
            break;
        }
        case frame::LinearSamples: {
            f.end = b[1] != 0;
            f.length = GetU16(b + 2);
            f.accumulate = GetI16(b + 4);
            const int payload = f.length > kFrameHeaderSize ? f.length - kFrameHeaderSize : 0;
            // Rounds up, so a length that ends inside a record still counts that record: 12 leaves
            // 4 bytes and gives 1. A length of 60 gives 7, which the next line reduces to 6.
            const int n = (payload + kLinearRecordSize - 1) / kLinearRecordSize;
            f.recordCount = std::min(n, kMaxLinearRecords);
            for (int i = 0; i < f.recordCount; ++i) {
                const uint8_t* r = b + kFrameHeaderSize + kLinearRecordSize * i;
                auto& rec = f.records[static_cast<size_t>(i)];
                // A record holds the curve before the point, the reverse of the pulse frame's
                // header.
                rec.curve = GetU16(r);
                rec.point = GetU16(r + 2);
                rec.value = GetI32(r + 4);
            }
            break;
        }
        case frame::PauseStatus:
            f.potential = GetI16(b + 1);
            for (int i = 0; i < 4; ++i) f.times[static_cast<size_t>(i)] = GetU16(b + 3 + 2 * i);
            break;
        case frame::ZeroLevel:
        case frame::LinearZeroLevel:
            // The level sits at byte 2, leaving byte 1 unread, whereas the pulse number and start
            // value begin at byte 1.
            f.zeroLevel = GetU16(b + 2);
            break;
        case frame::PulseNumber:
            f.pulseNumber = GetU16(b + 1);
            break;
        case frame::StartPotential:
            f.startValue = GetI32(b + 1);
            break;
        default:
            break;
    }
    return f;
}

FrameBytes EncodePulseSamples(bool end, int point, int curve, std::span<const int16_t> samples) {
    FrameBytes f{};
    const int n = static_cast<int>(std::min<size_t>(samples.size(), kMaxPulseSamples));
    f[0] = frame::PulseSamples;
    f[1] = end ? 1 : 0;
    // Without samples the length is 8, which DecodeFrame reads as a count of 0; the full 26 give
    // 60.
    PutU16(&f[2], kFrameHeaderSize + 2 * n);
    PutU16(&f[4], point);
    PutU16(&f[6], curve);
    for (int i = 0; i < n; ++i)
        PutU16(&f[static_cast<size_t>(kFrameHeaderSize + 2 * i)], samples[i]);
    return f;
}

FrameBytes EncodeLinearSamples(bool end, int accumulate, std::span<const LinearRecord> records) {
    FrameBytes f{};
    const int n = static_cast<int>(std::min<size_t>(records.size(), kMaxLinearRecords));
    f[0] = frame::LinearSamples;
    f[1] = end ? 1 : 0;
    // Six records give 8 + 48 = 56, so the last 4 bytes of a full frame stay 0 and the decoder's
    // rounding up adds no record.
    PutU16(&f[2], kFrameHeaderSize + kLinearRecordSize * n);
    PutU16(&f[4], accumulate);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = &f[static_cast<size_t>(kFrameHeaderSize + kLinearRecordSize * i)];
        PutU16(r, records[i].curve);
        PutU16(r + 2, records[i].point);
        PutI32(r + 4, records[i].value);
    }
    return f;
}

FrameBytes EncodePauseStatus(int potential, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    FrameBytes f{};
    f[0] = frame::PauseStatus;
    PutU16(&f[1], potential);
    PutU16(&f[3], a);
    PutU16(&f[5], b);
    PutU16(&f[7], c);
    PutU16(&f[9], d);
    return f;
}

FrameBytes EncodeZeroLevel(uint16_t zeroLevel) {
    FrameBytes f{};
    f[0] = frame::ZeroLevel;
    PutU16(&f[2], zeroLevel);
    return f;
}

FrameBytes EncodeLinearZeroLevel(uint16_t zeroLevel) {
    FrameBytes f{};
    f[0] = frame::LinearZeroLevel;
    PutU16(&f[2], zeroLevel);
    return f;
}

FrameBytes EncodePulseNumber(uint16_t pulseNumber) {
    FrameBytes f{};
    f[0] = frame::PulseNumber;
    PutU16(&f[1], pulseNumber);
    return f;
}

FrameBytes EncodeStartPotential(int32_t value) {
    FrameBytes f{};
    f[0] = frame::StartPotential;
    PutI32(&f[1], value);
    return f;
}

}  // namespace quorvel::protocol
