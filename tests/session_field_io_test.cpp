/*
 * Checks the byte-level field writers and readers of the session format against literal byte
 * sequences. Writers append to a SessionBytes buffer in memory, whose contents are compared
 * directly. Readers take a platform::File, so their input first goes through a temporary file.
 * Reads from one opened file continue where the last stopped, so their order within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/platform/files.h"
#include "core/session/field_io.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FieldIoTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so dir must stay declared before it.
    std::string path = dir.File("fields");

    template <typename Writer> Bytes Written(Writer write) {
        SessionBytes out;
        write(out);
        return out;
    }
    // Each call overwrites the same file and reopens the one shared reader, so a pointer from an
    // earlier call then reads the new bytes.
    platform::File* OpenWith(const Bytes& bytes) {
        WriteFileBytes(path, bytes);
        reader.Open(path, platform::OpenMode::ReadOnly);
        return &reader;
    }
    platform::File reader;
};

TEST_F(FieldIoTest, WritersAreLittleEndianWhateverTheHost) {
    EXPECT_EQ(Written([](SessionBytes& f) { WriteInt8(f, 0xA5); }), Bytes({0xA5}));
    EXPECT_EQ(Written([](SessionBytes& f) { WriteInt16(f, 0x1234); }), Bytes({0x34, 0x12}));
    EXPECT_EQ(Written([](SessionBytes& f) { WriteInt32(f, 0x12345678); }),
              Bytes({0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Written([](SessionBytes& f) { WriteInt64(f, 0x0102030405060708ull); }),
              Bytes({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Written([](SessionBytes& f) { WriteString(f, "AB"); }), Bytes({'A', 'B', 0}));
    EXPECT_EQ(Written([](SessionBytes& f) { WriteBytes(f, "xyz", 2); }), Bytes({'x', 'y'}));
}

TEST_F(FieldIoTest, ReadersCombineInTheirFullWidth) {
    platform::File* f =
        OpenWith({0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x92, 0, 0, 0, 0x80, 1, 0, 0, 0x80});
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    uint64_t q = 0;
    EXPECT_EQ(ReadInt8(f, &b), 1);
    EXPECT_EQ(b, 0xFE);
    ReadInt16(f, &w);
    EXPECT_EQ(w, 0x1234);
    ReadInt32(f, &d);
    EXPECT_EQ(d, 0x92345678u);
    ReadInt64(f, &q);
    EXPECT_EQ(q, 0x8000000180000000ull);
    EXPECT_EQ(ReadInt8(f, &b), 0) << "the end of the file";
}

TEST_F(FieldIoTest, SixtyFourBitsRoundTripAboveThirtyTwo) {
    for (uint64_t value : {0x180000000ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull}) {
        Bytes written = Written([&](SessionBytes& f) { WriteInt64(f, value); });
        uint64_t back = 0;
        ReadInt64(OpenWith(written), &back);
        EXPECT_EQ(back, value);
    }
}

TEST_F(FieldIoTest, ValueCutByTheEndGetsZerosForMissingBytes) {
    // Starts as all ones, so the zeros in the upper half can only come from the read.
    uint32_t d = 0xFFFFFFFF;
    ReadInt32(OpenWith({0x11, 0x22}), &d);
    EXPECT_EQ(d, 0x2211u);
}

TEST_F(FieldIoTest, ReadStringSkipsOrStoresUpToTheNul) {
    platform::File* f = OpenWith({0x41, 0x42, 0x00, 0x43, 0x44, 0x00});
    // With no buffer the text is still consumed through its NUL, leaving 0x43 next.
    ReadString(f, nullptr, 0);
    uint8_t next = 0;
    ReadInt8(f, &next);
    EXPECT_EQ(next, 0x43);

    char text[8] = "xxxxxxx";
    f = OpenWith({'H', 'i', 0, 'Z'});
    ReadString(f, text, sizeof text);
    EXPECT_STREQ(text, "Hi");

    // Room for two characters and the NUL.
    char small[3] = "xx";
    f = OpenWith({'L', 'o', 'n', 'g', 0, 'Z'});
    ReadString(f, small, sizeof small);
    EXPECT_STREQ(small, "Lo") << "cut and terminated";
    ReadInt8(f, &next);
    EXPECT_EQ(next, 'Z') << "the whole text is consumed";

    f = OpenWith({'N', 'o', 'N', 'u', 'l'});
    ReadString(f, text, sizeof text);
    EXPECT_STREQ(text, "NoNul") << "the end of the file ends the text";
}

TEST_F(FieldIoTest, WriteInt32AtPatchesInPlaceAndKeepsTheEnd) {
    Bytes bytes = Written([](SessionBytes& f) {
        WriteInt8(f, 0xAA);
        WriteInt32(f, 0);
        WriteInt8(f, 0xBB);
        // Offset 1 is the zero placeholder after 0xAA; 0xCC must still land after 0xBB.
        WriteInt32At(f, 1, 0xCAFEBABE);
        WriteInt8(f, 0xCC);
    });
    EXPECT_EQ(bytes, Bytes({0xAA, 0xBE, 0xBA, 0xFE, 0xCA, 0xBB, 0xCC}));
}

} // namespace
