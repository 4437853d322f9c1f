// 2MG images: the data inside in DOS order, ProDOS order or as nibbles, the write-protect flag,
// the comment kept on write-back, and the refusals of damaged headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

using Disk2mgTest = DiskTest;

// The same disk as a DSK (in each order) and as a 2MG of that order gives the same tracks.
TEST_F(Disk2mgTest, DataLoadsAsTheImageKindInside) {
    struct Case {
        uint32_t format;
        std::vector<uint8_t> data;
        const char* plain;
    };
    const Case cases[] = {
        {0, PatternDsk(35, 3), "plain.do"},
        {1, PatternDsk(35, 4), "plain.po"},
        {2, PatternNib(5), "plain.nib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        ASSERT_EQ(Load(Disk6(m).Drive2, Make(c.data, c.plain)), 0);
        ASSERT_EQ(Load(Disk6(m).Drive1, Make(TwoMgOf(c.format, c.data, "a comment"), "disk.2mg")),
                  0)
            << trace;
        EXPECT_NE(trace.find("2MG image recognised"), std::string::npos);
        EXPECT_EQ(Disk6(m).Drive1.ImageKind, TwoMgImage);
        EXPECT_EQ(Disk6(m).Drive1.Bits, Disk6(m).Drive2.Bits);
        EXPECT_EQ(Disk6(m).Drive1.SkewRow, Disk6(m).Drive2.SkewRow);
        EXPECT_EQ(Disk6(m).Drive1.Protect, 0);
        Disk6(m).Drive1.Init(1);
        Disk6(m).Drive2.Init(2);
    }
}

TEST_F(Disk2mgTest, LockedFileIsWriteProtected) {
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(TwoMgOf(0, PatternDsk(35, 1), "", true), "locked.2mg")),
              0);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 1);
}

// A write goes into the data; the header and the comment after the data stay.
TEST_F(Disk2mgTest, WriteBackKeepsHeaderAndComment) {
    std::vector<uint8_t> nib = PatternNib(9);
    std::vector<uint8_t> original = TwoMgOf(2, nib, "kept comment");
    std::string path = Make(original, "write.2mg");
    SDrive& d = Disk6(m).Drive1;
    ASSERT_EQ(Load(d, path), 0);
    d.HalfTrack = 20;
    d.BitPosition = 0; // ten nibbles from bit 0 of the track
    WriteNibbles(10);
    ASSERT_EQ(Close(d, path), 0) << trace;
    std::vector<uint8_t> expected = original;
    for (int i = 0; i < 10; i++)
        expected[64 + 10 * NibTrackLength + i] = static_cast<uint8_t>(0xC0 + i);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(Disk2mgTest, DamagedHeadersAreRefusedWithTheirFault) {
    std::vector<uint8_t> good = TwoMgOf(0, PatternDsk(35, 2));
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> file = good;
        file[at] = value;
        return file;
    };
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {with(12, 7), "2MG header: format 7 unknown (0 DOS order, 1 ProDOS order, 2 nibbles)"},
        {with(30, 3),
         "2MG header: its data (208896 bytes at offset 64) runs past the end of the file"},
        {with(8, 10), "2MG header: a header size of 10 bytes"},
        {TwoMgOf(1, std::vector<uint8_t>(819200)),
         "too large for a Disk II: 819200 bytes of sectors (a Disk II image has at most 40 "
         "tracks, 163840 bytes)"},
        {TwoMgOf(0, std::vector<uint8_t>(1000)),
         "2MG sector data of 1000 bytes, not 35 to 40 tracks of 16 sectors"},
        {TwoMgOf(2, std::vector<uint8_t>(1000)),
         "2MG nibble data of 1000 bytes, not 35 tracks of 6656 nibbles"},
    };
    for (const auto& [file, problem] : cases) {
        SCOPED_TRACE(problem);
        std::string path = Make(file, "damaged.2mg");
        EXPECT_EQ(ImageFileProblem(path), problem);
        EXPECT_EQ(Load(Disk6(m).Drive1, path), 1);
        EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    }
}

} // namespace
