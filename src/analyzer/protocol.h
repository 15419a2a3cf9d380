// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analyzer's wire format: 320-byte commands sent by the program and 60-byte frames sent
// back by the analyzer. Everything is little-endian; a 16-bit field carries the low 16 bits of
// its value. Both directions are here (encoders and decoders of commands and of frames) so that
// the program and the simulated analyzer share one codec.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/byte_io.h"
#include "core/curve_params.h"

namespace quorvel::protocol {

inline constexpr int kCommandSize = 320;
inline constexpr int kFrameSize = 60;
using CommandBytes = std::array<uint8_t, kCommandSize>;
using FrameBytes = std::array<uint8_t, kFrameSize>;

// Command codes (byte 0 of a command).
namespace command {
inline constexpr uint8_t PulseParams = 0x0A;
inline constexpr uint8_t LinearParams = 0x0B;
inline constexpr uint8_t Accessories = 0x0C;
inline constexpr uint8_t Stop = 0x0D;
inline constexpr uint8_t DropTestStart = 0x0E;
inline constexpr uint8_t DropTestEnd = 0x0F;
inline constexpr uint8_t ProgramContinuation = 0x11;
}  // namespace command

// Meaningful bytes of each command, counted from byte 0. Commands 10, 11 and 17 carry this
// number in bytes 1-2; the others have no length field.
inline constexpr int kPulseCommandLength = 315;
inline constexpr int kLinearCommandLength = 257;
inline constexpr int kAccessoryCommandLength = 11;
inline constexpr int kStopCommandLength = 1;
inline constexpr int kDropTestStartLength = 12;
inline constexpr int kDropTestEndLength = 1;
inline constexpr int ProgramChunkLength(int valueCount) {
    return 6 + 2 * valueCount;
}

// Byte offsets of command 10 (pulse parameters).
namespace pulse_offset {
inline constexpr int Slots = 3;     // 64 x int32
inline constexpr int Phases = 259;  // 20 x 16-bit
inline constexpr int E1 = 299;
inline constexpr int E2 = 301;
inline constexpr int E3 = 303;
inline constexpr int Step = 305;
inline constexpr int FirstDelay = 307;
inline constexpr int RestTime = 309;  // int32
inline constexpr int Drops = 313;
}  // namespace pulse_offset

// Byte offsets of command 11 (linear parameters).
namespace linear_offset {
inline constexpr int Slots = 3;  // slots 0..61, int32 each
inline constexpr int LinearSlotCount = 62;
inline constexpr int Marker0 = 251;  // 0x00
inline constexpr int Marker1 = 252;  // 0x28
inline constexpr int StartPotentialFlag = 253;
inline constexpr int Drops = 255;
}  // namespace linear_offset

inline constexpr int kPhaseCount = 20;
inline constexpr int16_t kPhaseUnused = -1;
inline constexpr int kProgramChunkMax = 100;

// Frame types (byte 0 of a frame).
namespace frame {
inline constexpr uint8_t PulseSamples = 1;
inline constexpr uint8_t PauseStatus = 2;
inline constexpr uint8_t ZeroLevel = 3;
inline constexpr uint8_t LinearSamples = 4;
inline constexpr uint8_t LinearZeroLevel = 5;
inline constexpr uint8_t PulseNumber = 6;
inline constexpr uint8_t StartPotential = 7;
}  // namespace frame

// Samples of a type-1 frame start at byte 8; at most 26 fit into the frame.
inline constexpr int kFrameHeaderSize = 8;
inline constexpr int kMaxPulseSamples = (kFrameSize - kFrameHeaderSize) / 2;
// Records of a type-4 frame are 8 bytes from byte 8; only 6 whole records fit into the frame.
inline constexpr int kLinearRecordSize = 8;
inline constexpr int kMaxLinearRecords = (kFrameSize - kFrameHeaderSize) / kLinearRecordSize;

// --- little-endian field access -------------------------------------------------------------

inline void PutU8(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
}
inline void PutU16(uint8_t* p, int32_t value) {
    bytes::Store(p, static_cast<uint16_t>(value));
}
inline void PutI32(uint8_t* p, int32_t value) {
    bytes::Store(p, value);
}
inline uint16_t GetU16(const uint8_t* p) {
    return bytes::Load<uint16_t>(p);
}
inline int16_t GetI16(const uint8_t* p) {
    return bytes::Load<int16_t>(p);
}
inline int32_t GetI32(const uint8_t* p) {
    return bytes::Load<int32_t>(p);
}

// --- commands -------------------------------------------------------------------------------

// Command 10. 16-bit fields are written as their low 16 bits and read back sign-extended.
struct PulseCommand {
    CurveParams params{};
    std::array<int16_t, kPhaseCount> phases{};
    int32_t e1 = 0;
    int32_t e2 = 0;
    int32_t e3 = 0;
    int32_t step = 0;        // |Es|, mV
    int32_t firstDelay = 0;  // t1, ms
    int32_t restTime = 0;    // tr, ms (int32 on the wire)
    int32_t drops = 0;       // CGMDE drops before the measurement
};

// Command 11; only slots 0..61 travel.
struct LinearCommand {
    CurveParams params{};
    int32_t startPotentialFlag = 0;
    int32_t drops = 0;
};

// Command 12.
struct AccessoryCommand {
    int32_t stirrerSpeed = 0;     // %
    int32_t hammerForce = 0;      // %
    int32_t hammerPulseTime = 0;  // ms
    bool purge = false;
    bool stirring = false;
    bool hammerTest = false;
    bool valveTest = false;
};

// Command 14.
struct DropTestCommand {
    int32_t hammerForce = 0;
    int32_t hammerPulseTime = 0;
    int32_t valveTime = 0;  // ms
    int32_t pause = 0;      // ms
    int32_t potential = 0;  // mV
    bool potentialOn = false;
};

// One command 17: a piece of a potential program.
struct ProgramChunk {
    bool last = false;
    std::vector<int16_t> values;  // 1..100 values
};

// The writers overwrite only the bytes their command defines; the rest of the buffer keeps
// whatever an earlier command left there, as the analyzer ignores filler.
void WritePulseCommand(const PulseCommand& cmd, CommandBytes& out);
void WriteLinearCommand(const LinearCommand& cmd, CommandBytes& out);
void WriteAccessoryCommand(const AccessoryCommand& cmd, CommandBytes& out);
void WriteStopCommand(CommandBytes& out);
void WriteDropTestStart(const DropTestCommand& cmd, CommandBytes& out);
void WriteDropTestEnd(CommandBytes& out);
// values must hold 1..100 entries; more are cut at 100.
void WriteProgramChunk(bool last, std::span<const int16_t> values, CommandBytes& out);

// The continuation chunks of a potential program: values from index 2 on, in chunks of at
// most 100; a chunk is marked last when fewer than 100 values remained before it was cut, so a
// remainder that is an exact multiple of 100 ends with a chunk marked 0. Empty for programs of
// two values or fewer.
std::vector<ProgramChunk> SplitProgram(std::span<const int16_t> program);

// Readers for the analyzer's side. They check the code byte (and the length field where the
// command has one) and return nothing when the bytes are not that command.
uint8_t CommandCode(const CommandBytes& bytes);
std::optional<PulseCommand> ReadPulseCommand(const CommandBytes& bytes);
std::optional<LinearCommand> ReadLinearCommand(const CommandBytes& bytes);
std::optional<AccessoryCommand> ReadAccessoryCommand(const CommandBytes& bytes);
std::optional<DropTestCommand> ReadDropTestStart(const CommandBytes& bytes);
std::optional<ProgramChunk> ReadProgramChunk(const CommandBytes& bytes);

// --- frames ---------------------------------------------------------------------------------

struct LinearRecord {
    int curve = 0;  // K, unsigned 16-bit
    int point = 0;  // P, unsigned 16-bit
    int32_t value = 0;
};

// A decoded frame. Only the fields of its type are meaningful.
struct Frame {
    uint8_t type = 0;
    bool end = false;    // types 1 and 4
    int length = 0;      // L of types 1 and 4, as sent
    int point = 0;       // type 1: P (unsigned 16-bit)
    int curve = 0;       // type 1: K (unsigned 16-bit)
    int accumulate = 0;  // type 4: F
    int sampleCount = 0;
    std::array<int16_t, kMaxPulseSamples> samples{};
    int recordCount = 0;
    std::array<LinearRecord, kMaxLinearRecords> records{};
    int zeroLevel = 0;                // types 3 and 5, unsigned 16-bit
    int potential = 0;                // type 2: E, mV, signed 16-bit
    std::array<uint16_t, 4> times{};  // type 2: a, b, c, d
    int pulseNumber = 0;              // type 6, unsigned 16-bit
    int32_t startValue = 0;           // type 7
};

// Decodes any 60 bytes. The counts taken from L are bounded by the frame: a type-1 frame yields
// at most 26 samples and a type-4 frame only the records that lie wholly inside its 60 bytes, so
// a damaged length never reaches past the frame.
Frame DecodeFrame(const uint8_t* bytes);
inline Frame DecodeFrame(const FrameBytes& bytes) {
    return DecodeFrame(bytes.data());
}

// Frame writers for the analyzer's side; each fills the whole 60 bytes (unused bytes 0).
// samples: at most 26 (more are cut); records: at most 6.
//
// How the program reads the stream (what an analyzer must send): a pulse point is converted
// when a type-1 frame with another P or K arrives, and the samples of the frame that carries the
// end flag are accumulated but not converted. So a pulse measurement ends with an extra type-1
// frame with the end flag, no samples and indices different from the last point's (for example
// P = PointCount of the last curve); the program converts the last point on it and ignores
// indices outside the measurement for everything else. Linear points are converted record by
// record, so the end flag may ride on the last data frame.
FrameBytes EncodePulseSamples(bool end, int point, int curve, std::span<const int16_t> samples);
FrameBytes EncodeLinearSamples(bool end, int accumulate, std::span<const LinearRecord> records);
FrameBytes EncodePauseStatus(int potential, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
FrameBytes EncodeZeroLevel(uint16_t zeroLevel);
FrameBytes EncodeLinearZeroLevel(uint16_t zeroLevel);
FrameBytes EncodePulseNumber(uint16_t pulseNumber);
FrameBytes EncodeStartPotential(int32_t value);

}  // namespace quorvel::protocol
