// 13-sector disks: D13 images, their 5-and-3 tracks and write-back, the Disk II's choice of boot
// page, and DOS 3.2 booting through tarvelin-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/card.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

// A D13 image whose every byte tells its track, sector and place (seed apart).
std::vector<uint8_t> PatternD13(int seed) {
    std::vector<uint8_t> bytes(D13ImageBytes);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 * 13 + seed);
    return bytes;
}

// The bytes a D13 file of the image in the drive would hold.
std::vector<uint8_t> D13Of(SDrive& drive) {
    return D13FileContent(CopyImage(drive, "unused.d13"), false);
}

class D13ImageTest : public DiskTest {};

TEST_F(D13ImageTest, LoadsAsThirteenSectorTracksThatDecodeBack) {
    std::vector<uint8_t> bytes = PatternD13(1);
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(bytes, "pattern.d13")), 0) << trace;
    SDrive& drive = Disk6(m).Drive1;
    EXPECT_EQ(drive.ImageKind, D13Image);
    EXPECT_EQ(drive.TrackCount, D13Tracks);
    EXPECT_TRUE(HoldsThirteenSectorDisk(drive));
    EXPECT_EQ(D13Of(drive), bytes);
    // Every track holds 13 address fields D5 AA B5, and no 16-sector one.
    for (int t : {0, 17, 34}) {
        std::vector<uint8_t> turn =
            ReadTurn(drive.Bits.data() + int64_t{t} * drive.TrackStride, drive.TrackBits[t]);
        int b5 = 0, n96 = 0;
        for (size_t i = 0; i + 2 < turn.size(); i++)
            if (turn[i] == 0xD5 && turn[i + 1] == 0xAA) {
                b5 += turn[i + 2] == 0xB5;
                n96 += turn[i + 2] == 0x96;
            }
        EXPECT_EQ(b5, 13) << "track " << t;
        EXPECT_EQ(n96, 0) << "track " << t;
    }
}

TEST_F(D13ImageTest, ChangedTrackIsWrittenBackAndTheRestKept) {
    std::vector<uint8_t> first = PatternD13(1), second = PatternD13(2);
    std::string path = Make(first, "first.d13");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    ASSERT_EQ(Load(Disk6(m).Drive2, Make(second, "second.d13")), 0) << trace;
    // Track 7 of the second image's encoding goes onto the first disk, as a write would put it.
    SDrive &to = Disk6(m).Drive1, &from = Disk6(m).Drive2;
    ASSERT_EQ(to.TrackStride, from.TrackStride);
    std::copy_n(from.Bits.begin() + 7 * from.TrackStride, from.TrackStride,
                to.Bits.begin() + 7 * to.TrackStride);
    to.TrackBits[7] = from.TrackBits[7];
    to.Modified = 1;
    to.NibbleWrites++;
    ASSERT_EQ(Close(to, path), 0) << trace;

    std::vector<uint8_t> expected = first;
    std::copy_n(second.begin() + 7 * D13TrackBytes, D13TrackBytes,
                expected.begin() + 7 * D13TrackBytes);
    EXPECT_EQ(ReadFileBytes(path), expected);
    // And it loads again as it was written.
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    EXPECT_EQ(D13Of(Disk6(m).Drive1), expected);
}

TEST_F(D13ImageTest, OtherSizesAreNotD13) {
    for (int64_t size : {D13ImageBytes - 1, D13ImageBytes + 1, D13ImageBytes + 256}) {
        SCOPED_TRACE(size);
        std::string path = Make(std::vector<uint8_t>(static_cast<size_t>(size)), "odd.d13");
        EXPECT_EQ(DetectImage(path), NoImage);
        EXPECT_EQ(Load(Disk6(m).Drive1, path), 1);
        EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    }
}

// The Disk II shows the firmware image's page 6 but for a 13-sector disk in drive 1.
TEST_F(D13ImageTest, DiskInDriveOneChoosesTheBootPage) {
    InstallCards(m, DefaultSlotLayout());
    for (int i = 0; i < 256; i++)
        m.memory.rom[0x600 + i] = static_cast<uint8_t>(i ^ 0x5A);
    CopyCardRoms(m);
    auto page = [&] {
        return std::vector<uint8_t>(m.memory.read[0xC6], m.memory.read[0xC6] + 0x100);
    };
    const std::vector<uint8_t> image(m.memory.rom + 0x600, m.memory.rom + 0x700);
    const std::vector<uint8_t> thirteen(BuiltinThirteenSectorBoot, BuiltinThirteenSectorBoot + 256);
    EXPECT_EQ(page(), image) << "no disk";

    std::string d13 = Make(PatternD13(1), "thirteen.d13");
    std::string dsk = Make(std::vector<uint8_t>(35 * 4096), "sixteen.dsk");
    struct Case {
        const char* what;
        SDrive& drive;
        std::string path;
        bool thirteenPage;
    } cases[] = {
        {"a D13 image in drive 1", Disk6(m).Drive1, d13, true},
        {"a DSK image in drive 1", Disk6(m).Drive1, dsk, false},
        {"a D13 image in drive 2 only", Disk6(m).Drive2, d13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(c.drive, c.path), 0) << trace;
        EXPECT_EQ(page(), c.thirteenPage ? thirteen : image);
        ASSERT_EQ(Close(c.drive, c.path), 0);
        EXPECT_EQ(page(), image) << "after the eject";
    }
    // A WOZ file of 5-and-3 tracks is known by its address fields.
    ASSERT_EQ(Load(Disk6(m).Drive2, d13), 0);
    std::string woz = Make(WozOfDrive(Disk6(m).Drive2), "thirteen.woz");
    ASSERT_EQ(Load(Disk6(m).Drive1, woz), 0) << trace;
    EXPECT_EQ(page(), thirteen);
}

// The DOS 3.2 disk of the test data (a 2MG of nibble tracks), as it boots through the runner.
class Dos32BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        nibDisk = TestDataFile("formats/dos32-nib-disk.2mg");
        if (nibDisk.empty()) GTEST_SKIP() << "test data formats/dos32-nib-disk.2mg is absent";
        disk = dir.File("dos32.2mg");
        WriteFileBytes(disk, ReadFileBytes(nibDisk));
    }
    // A D13 image of the disk's sectors, decoded by the D13 writer from its tracks.
    std::string D13OfDisk() {
        auto machine = std::make_unique<Machine>();
        Machine& m = *machine;
        InitDisk(Disk6(m));
        EXPECT_EQ(Disk6(m).Drive1.ReadImage(m, disk), 0);
        std::string path = dir.File("dos32.d13");
        WriteFileBytes(path, D13Of(Disk6(m).Drive1));
        ClearDisk(m, Disk6(m));
        return path;
    }
    std::string nibDisk, disk;
    TempDir dir, empty;
};

// Its HELLO is an Integer BASIC program (its catalog entry says so) and a ][+ has Applesoft
// only: DOS 3.2 says LANGUAGE NOT AVAILABLE and shows the Applesoft prompt.
TEST_F(Dos32BootTest, BootsToItsPromptWithTheAppleFirmware) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string romDir = rom.substr(0, rom.rfind('/'));
    for (const std::string& image : {disk, D13OfDisk()}) {
        SCOPED_TRACE(image);
        RunResult run =
            RunRunner({"--rom-dir", romDir, "--unthrottled", "--disk1", image, "--wait-text",
                       "LANGUAGE NOT AVAILABLE", "--run", "0.5", "--screen-text"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> screen = Lines(run.out);
        ASSERT_GE(screen.size(), 24u);
        screen.erase(screen.begin(), screen.end() - 24);
        size_t at = 0;
        while (at < screen.size() && screen[at].find("LANGUAGE NOT AVAILABLE") == std::string::npos)
            at++;
        size_t next = at + 1;
        while (next < screen.size() && screen[next].find_first_not_of(' ') == std::string::npos)
            next++;
        ASSERT_LT(next, screen.size()) << run.out;
        EXPECT_EQ(screen[next].rfind("]", 0), 0u) << run.out;
    }
}

// DOS 3.2 writes its sectors through the controller: a SAVE puts the program and its catalog
// entry on the disk, which the write-back decodes into the D13 file (the CATALOG line is DOS's).
TEST_F(Dos32BootTest, SaveIsWrittenBackIntoTheD13File) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string d13 = D13OfDisk();
    std::vector<uint8_t> before = ReadFileBytes(d13);
    RunResult run =
        RunRunner({"--rom-dir", rom.substr(0, rom.rfind('/')), "--unthrottled", "--disk1", d13,
                   "--wait-text", "LANGUAGE NOT AVAILABLE", "--type",
                   "10 PRINT 1\\rSAVE ZZTOP\\rCATALOG\\r", "--wait-text", " A 002 ZZTOP"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<uint8_t> after = ReadFileBytes(d13);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    const uint8_t name[] = {0xDA, 0xDA, 0xD4, 0xCF, 0xD0}; // "ZZTOP" in the catalog
    EXPECT_NE(std::search(after.begin(), after.end(), std::begin(name), std::end(name)),
              after.end());
}

// The built-in firmware has no BASIC for DOS to start: the boot is followed to the end of DOS
// 3.2's cold start, its jump to the language's entry at $E000 (BASIC's cold start). On the way
// DOS relocates itself with the monitor's INSDS2 and reads the disk with its own RWTS.
TEST_F(Dos32BootTest, BuiltInFirmwareRunsDosToTheLanguageEntry) {
    for (const std::string& image : {disk, D13OfDisk()}) {
        SCOPED_TRACE(image);
        RunResult run = RunRunner({"--rom-dir", empty.path(), "--unthrottled", "--disk1", image,
                                   "--break", "E000", "--run", "15"});
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_NE(run.out.find("JMP ($9D5C)"), std::string::npos) << "DOS's jump: " << run.out;
    }
}

} // namespace
