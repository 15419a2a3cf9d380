// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "analyzer/protocol.h"

namespace quorvel::protocol {
namespace {

// A buffer full of a marker byte, so filler left alone by a writer is visible.
CommandBytes Filled(uint8_t marker = 0xEE) {
    CommandBytes b;
    b.fill(marker);
    return b;
}

// Copies n bytes starting at from into a vector, so a mismatch prints the actual bytes. The range
// must lie inside the buffer, as nothing checks it.
std::vector<uint8_t> Bytes(const CommandBytes& b, size_t from, size_t n) {
    return {b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n)};
}

TEST(CommandEncoding, PulseParametersByteLayout) {
    PulseCommand cmd;
    // Each slot holds its own index, so a value written at the wrong offset shows up.
    for (int i = 0; i < kSlotCount; ++i) cmd.params[i] = i;
    cmd.params[slot::StartPotential] = -150;
    // Four different bytes make the byte order visible: the lowest one, 0x04, must come first.
    cmd.params[slot::PointCount] = 0x01020304;
    cmd.phases = {1, 0, 5, 2, 8, 9, 2, 8, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    cmd.e1 = -150;
    cmd.e2 = 300;
    cmd.e3 = -1;
    cmd.step = 3;
    cmd.firstDelay = 500;
    // Too large for 16 bits, so it would be damaged if the rest time were written like its
    // two-byte neighbours.
    cmd.restTime = -70000;
    cmd.drops = 20;
    CommandBytes b = Filled();
    WritePulseCommand(cmd, b);

    // After the command code comes the total length in little-endian order: 0x013B is 315, made of
    // 3 header bytes, 64 * 4 for the slots, 20 * 2 for the phases and 16 for the tail.
    EXPECT_EQ(Bytes(b, 0, 3), (std::vector<uint8_t>{0x0A, 0x3B, 0x01}));
    EXPECT_EQ(Bytes(b, 3, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(b, 3 + 4 * 9, 4), (std::vector<uint8_t>{0x6A, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(b, 3 + 4 * 16, 4), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(Bytes(b, 3 + 4 * 63, 4), (std::vector<uint8_t>{63, 0, 0, 0}));
    // Phases shrink to two bytes each, so these 22 bytes cover the nine used entries and the first
    // two -1 entries. The last of the 20 entries starts at 259 + 2 * 19 = 297.
    EXPECT_EQ(Bytes(b, 259, 22),
              (std::vector<uint8_t>{1, 0, 0, 0, 5, 0,  2, 0,    8,    0,    9,
                                    0, 2, 0, 8, 0, 10, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(b, 297, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
    // Five two-byte values come first, then the rest time in four bytes, then the drops in two.
    // Moving or widening one field shifts those after it.
    EXPECT_EQ(Bytes(b, 299, 16),
              (std::vector<uint8_t>{0x6A, 0xFF, 0x2C, 0x01, 0xFF, 0xFF, 0x03, 0x00, 0xF4, 0x01,
                                    0x90, 0xEE, 0xFE, 0xFF, 0x14, 0x00}));
    // Filler after the 315 meaningful bytes keeps what was there.
    EXPECT_EQ(Bytes(b, 315, 5), (std::vector<uint8_t>(5, 0xEE)));

    const auto back = ReadPulseCommand(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->params, cmd.params);
    EXPECT_EQ(back->phases, cmd.phases);
    EXPECT_EQ(back->e1, -150);
    EXPECT_EQ(back->restTime, -70000);
    EXPECT_EQ(back->drops, 20);
}

TEST(CommandEncoding, LinearParametersByteLayout) {
    LinearCommand cmd;
    // The offset of 1000 makes each slot need two bytes and keeps it distinct from zero and from
    // the filler.
    for (int i = 0; i < kSlotCount; ++i) cmd.params[i] = 1000 + i;
    cmd.startPotentialFlag = 1;
    cmd.drops = 3;
    CommandBytes b = Filled();
    WriteLinearCommand(cmd, b);
    EXPECT_EQ(Bytes(b, 0, 3), (std::vector<uint8_t>{0x0B, 0x01, 0x01}));
    EXPECT_EQ(Bytes(b, 3 + 4 * 61, 4), (std::vector<uint8_t>{0x25, 0x04, 0, 0}));  // 1061
    // Slots 62 and 63 do not travel: the fixed bytes and the two flags follow slot 61.
    EXPECT_EQ(Bytes(b, 251, 6), (std::vector<uint8_t>{0x00, 0x28, 0x01, 0x00, 0x03, 0x00}));
    // The header length 0x0101 is 257, so this is the first byte past the command and must keep
    // the marker.
    EXPECT_EQ(b[257], 0xEE);
    const auto back = ReadLinearCommand(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->params[61], 1061);
    // A slot that is not transmitted reads back as 0, not as the 1062 it held before writing.
    EXPECT_EQ(back->params[62], 0);
    EXPECT_EQ(back->startPotentialFlag, 1);
    EXPECT_EQ(back->drops, 3);
}

TEST(CommandEncoding, ShortCommandsWriteOnlyTheirBytes) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*write)(CommandBytes&);
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"accessories",
         [](CommandBytes& b) {
             WriteAccessoryCommand({20, 10, 30, true, false, true, false}, b);
         },
         {0x0C, 20, 0, 10, 0, 30, 0, 1, 0, 1, 0}},
        {"stop", [](CommandBytes& b) { WriteStopCommand(b); }, {0x0D}},
        {"drop test start",
         [](CommandBytes& b) {
             WriteDropTestStart({10, 30, 10, 200, -150, true}, b);
         },
         {0x0E, 10, 0, 30, 0, 10, 0, 200, 0, 0x6A, 0xFF, 1}},
        {"drop test end", [](CommandBytes& b) { WriteDropTestEnd(b); }, {0x0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandBytes b = Filled();
        c.write(b);
        EXPECT_EQ(Bytes(b, 0, c.expected.size()), c.expected);
        // The byte right after the command still holds the marker, so the writer did not run past
        // its own length.
        EXPECT_EQ(b[c.expected.size()], 0xEE);
    }
}

TEST(CommandEncoding, ProgramContinuationChunks) {
    struct Case {
        int values;
        std::vector<int> chunkSizes;
        std::vector<bool> lastFlags;
    };
    // The first two program values are not in the chunks, so 250 values leave 248, split into 100,
    // 100 and 48. The last flag is set only on a chunk shorter than 100: with 102 or 202 values
    // the final chunk is full and stays unflagged, so a reader cannot wait for the flag alone.
    const Case cases[] = {
        {2, {}, {}},
        {3, {1}, {true}},
        {102, {100}, {false}},
        {250, {100, 100, 48}, {false, false, true}},
        {202, {100, 100}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        std::vector<int16_t> program(static_cast<size_t>(c.values));
        for (int i = 0; i < c.values; ++i)
            program[static_cast<size_t>(i)] = static_cast<int16_t>(i);
        const auto chunks = SplitProgram(program);
        ASSERT_EQ(chunks.size(), c.chunkSizes.size());
        // Each value equals its index, so the front of a chunk tells where in the program it was
        // cut. Counting starts at 2 for the two values left out.
        int next = 2;
        for (size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(static_cast<int>(chunks[i].values.size()), c.chunkSizes[i]);
            EXPECT_EQ(chunks[i].last, c.lastFlags[i]);
            EXPECT_EQ(chunks[i].values.front(), next);
            next += c.chunkSizes[i];
        }
    }

    const std::vector<int16_t> values = {-150, 7, 300};
    CommandBytes b = Filled();
    WriteProgramChunk(true, values, b);
    // The length 12 covers the code, two length bytes, the last flag, a two-byte count and three
    // two-byte values. The thirteenth byte is untouched filler.
    EXPECT_EQ(Bytes(b, 0, 13),
              (std::vector<uint8_t>{0x11, 12, 0, 1, 3, 0, 0x6A, 0xFF, 7, 0, 0x2C, 0x01, 0xEE}));
    const auto back = ReadProgramChunk(b);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->last);
    EXPECT_EQ(back->values, values);
}

TEST(FrameDecoding, EveryTypeFromHandBuiltBytes) {
    FrameBytes f{};
    // Samples start at byte 8, and the length field decides their number: (14 - 8) / 2 = 3.
    f = {1, 1, 14, 0, 0x34, 0x12, 2, 0, 0x6A, 0xFF, 100, 0, 0xFF, 0x7F};
    Frame d = DecodeFrame(f);
    EXPECT_EQ(d.type, 1);
    EXPECT_TRUE(d.end);
    EXPECT_EQ(d.point, 0x1234);
    EXPECT_EQ(d.curve, 2);
    ASSERT_EQ(d.sampleCount, 3);
    EXPECT_EQ(d.samples[0], -150);
    EXPECT_EQ(d.samples[1], 100);
    EXPECT_EQ(d.samples[2], 32767);

    // Records take eight bytes: curve and point in two each, then a signed four-byte value. A
    // length of 24 gives (24 - 8) / 8 = 2 of them. The point 0xFFFF is read as unsigned 65535.
    f = {4,    0,    24,   0,    1, 0, 0, 0, 1,    0,    0xFF, 0xFF,
         0x6A, 0xFF, 0xFF, 0xFF, 0, 0, 5, 0, 0x40, 0x42, 0x0F, 0};
    d = DecodeFrame(f);
    EXPECT_FALSE(d.end);
    EXPECT_EQ(d.accumulate, 1);
    ASSERT_EQ(d.recordCount, 2);
    EXPECT_EQ(d.records[0].curve, 1);
    EXPECT_EQ(d.records[0].point, 65535);
    EXPECT_EQ(d.records[0].value, -150);
    EXPECT_EQ(d.records[1].point, 5);
    EXPECT_EQ(d.records[1].value, 1000000);

    f = {2, 0x6A, 0xFF, 1, 0, 2, 0, 3, 0, 0x3B, 0};
    d = DecodeFrame(f);
    EXPECT_EQ(d.potential, -150);
    EXPECT_EQ(d.times, (std::array<uint16_t, 4>{1, 2, 3, 59}));

    // The level sits at byte 2 and is unsigned. Assigning a braced list also zeroes the rest of
    // the frame, so nothing of the previous one remains.
    f = {3, 0, 0xE8, 0x03};
    EXPECT_EQ(DecodeFrame(f).zeroLevel, 1000);
    f = {5, 0, 0xFF, 0xFF};
    EXPECT_EQ(DecodeFrame(f).zeroLevel, 65535);
    f = {6, 0x10, 0x27};
    EXPECT_EQ(DecodeFrame(f).pulseNumber, 10000);
    f = {7, 0x6A, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(DecodeFrame(f).startValue, -150);
}

TEST(FrameDecoding, DamagedLengthsStayInsideTheFrame) {
    struct Case {
        uint8_t type;
        uint16_t length;
        int expectedCount;
    };
    // Lengths below the 8-byte header give no samples, and large ones are capped at 26 samples or
    // 6 records. The two types round differently: length 9 holds no full sample and counts 0, but
    // a record that has only begun counts as 1.
    const Case cases[] = {
        {1, 0, 0},       {1, 7, 0}, {1, 9, 0},  {1, 60, 26},
        {1, 0xFFFF, 26}, {4, 9, 1}, {4, 60, 6}, {4, 0xFFFF, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " L=" << c.length);
        FrameBytes f{};
        f[0] = c.type;
        // The length sits at byte 2 in both frame types, so one write serves each row.
        PutU16(&f[2], c.length);
        const Frame d = DecodeFrame(f);
        EXPECT_EQ(c.type == 1 ? d.sampleCount : d.recordCount, c.expectedCount);
    }
}

TEST(FrameEncoding, RoundTripsThroughTheDecoder) {
    // The ends of the 16-bit range show that signs survive the trip. Four samples give a length of
    // 8 + 4 * 2 = 16.
    const std::vector<int16_t> samples = {1, -2, 32767, -32768};
    Frame d = DecodeFrame(EncodePulseSamples(true, 65535, 7, samples));
    EXPECT_EQ(d.length, 16);
    EXPECT_TRUE(d.end);
    EXPECT_EQ(d.point, 65535);
    EXPECT_EQ(d.curve, 7);
    ASSERT_EQ(d.sampleCount, 4);
    EXPECT_EQ(d.samples[3], -32768);

    // 70000 does not fit in 16 bits, so it confirms that record values travel in four bytes.
    const std::vector<LinearRecord> records = {{0, 1, -5}, {1, 2, 70000}};
    d = DecodeFrame(EncodeLinearSamples(false, 1, records));
    EXPECT_EQ(d.length, 24);
    ASSERT_EQ(d.recordCount, 2);
    EXPECT_EQ(d.records[1].value, 70000);
    EXPECT_EQ(DecodeFrame(EncodePauseStatus(-150, 1, 2, 3, 4)).potential, -150);
    // 40000 lies above the signed 16-bit maximum and would turn negative if it were read as
    // signed.
    EXPECT_EQ(DecodeFrame(EncodeZeroLevel(40000)).zeroLevel, 40000);
    EXPECT_EQ(DecodeFrame(EncodeLinearZeroLevel(12)).type, frame::LinearZeroLevel);
    EXPECT_EQ(DecodeFrame(EncodePulseNumber(9)).pulseNumber, 9);
    EXPECT_EQ(DecodeFrame(EncodeStartPotential(-1)).startValue, -1);
}

}  // namespace
}  // namespace quorvel::protocol
