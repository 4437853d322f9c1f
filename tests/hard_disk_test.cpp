// The hard-disk card: its slot ROM as a ProDOS block device, the commands through that ROM's
// driver, images it takes and refuses, the write-back of its units and their frozen sessions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/hard_disk/hard_disk.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

class HardDiskTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        InitDisk(Disk6(m)); // drives 1 and 2, as the programs' machines have them
        card = HardDiskInSlot7(m);
        ASSERT_NE(card, nullptr);
    }
    // The units are written back while their directory is still there.
    void TearDown() override {
        for (int u = 0; u < HardDiskUnits; u++)
            card->Eject(u);
    }
    std::string Volume(size_t blocks, const std::string& name = "volume.po") {
        std::vector<uint8_t> bytes(blocks * 512);
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = static_cast<uint8_t>(i / 512 + i);
        std::string path = dir.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // Calls the ROM's driver with the command block and gives A and the carry, as ProDOS gets
    // them; X and Y in *x, *y.
    std::pair<int, bool> Call(uint8_t command, uint8_t unit, uint16_t buffer, uint16_t block,
                              uint8_t* x = nullptr, uint8_t* y = nullptr) {
        m.memory.ram[0x42] = command, m.memory.ram[0x43] = unit;
        m.memory.ram[0x44] = buffer & 0xFF, m.memory.ram[0x45] = buffer >> 8;
        m.memory.ram[0x46] = block & 0xFF, m.memory.ram[0x47] = block >> 8;
        const uint8_t program[] = {0x20, ReadMemory(m, 0xC7FF),
                                   0xC7, 0x85,
                                   0x10, 0x08,
                                   0x68, 0x85,
                                   0x11, 0x86,
                                   0x12, 0x84,
                                   0x13, 0x4C,
                                   0x0D, 0x03};
        std::copy(std::begin(program), std::end(program), m.memory.ram + 0x0300);
        m.cpu.PC = 0x0300;
        for (int i = 0; i < 200 && m.cpu.PC != 0x030D; i++)
            Step(m);
        EXPECT_EQ(m.cpu.PC, 0x030D);
        if (x) *x = m.memory.ram[0x12];
        if (y) *y = m.memory.ram[0x13];
        return {m.memory.ram[0x10], (m.memory.ram[0x11] & 1) != 0};
    }
    HardDiskCard* card = nullptr;
    TempDir dir;
};

// The bytes ProDOS and the Monitor look for in a block device's slot ROM.
TEST_F(HardDiskTest, SlotRomIdentifiesABlockDeviceOfTwoUnits) {
    EXPECT_EQ(ReadMemory(m, 0xC701), 0x20);
    EXPECT_EQ(ReadMemory(m, 0xC703), 0x00);
    EXPECT_EQ(ReadMemory(m, 0xC705), 0x03);
    EXPECT_NE(ReadMemory(m, 0xC707), 0x00) << "not a SmartPort";
    EXPECT_EQ(ReadMemory(m, 0xC7FC) | ReadMemory(m, 0xC7FD), 0)
        << "the block count from the status call";
    EXPECT_EQ(ReadMemory(m, 0xC7FE) & 0x30, 0x10) << "two units";
    EXPECT_EQ(ReadMemory(m, 0xC7FE) & 0x0F, 0x0F) << "status, read, write, format";
}

// Register 3 ($C0F3) tells the ROM whether the card of slot 6 would boot: the Disk II there with
// a disk in drive 1 (firmware/harddisk.s then gives it the boot).
TEST_F(HardDiskTest, BootsFromTheDiskIIOfSlotSixOnlyWhenItsDrive1HoldsADisk) {
    std::string dsk = dir.File("boot.dsk");
    WriteFileBytes(dsk, PatternDsk(35, 1));
    const struct {
        const char* name;
        const char* slotSix;
        int drive; // the drive given the disk, 0 none
        uint8_t boots;
    } cases[] = {{"disk in drive 1", "Disk II", 1, 1},
                 {"disk in drive 2 only", "Disk II", 2, 0},
                 {"no disk", "Disk II", 0, 0},
                 {"another card in slot 6", "Mockingboard", 0, 0},
                 {"slot 6 empty", nullptr, 0, 0}};
    auto quietly = [](auto work) { // the trace lines of the loads
        testing::internal::CaptureStdout();
        work();
        testing::internal::GetCapturedStdout();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallCard(m, 6, c.slotSix ? FindCardKind(c.slotSix)->make() : nullptr);
        if (c.drive) {
            SDrive& drive = c.drive == 1 ? Disk6(m).Drive1 : Disk6(m).Drive2;
            quietly([&] { ASSERT_EQ(drive.ReadImage(m, dsk), 0); });
        }
        EXPECT_EQ(ReadBus(m, 0xC0F3), c.boots);
        if (c.drive) quietly([&] { ClearDisk(m, Disk6(m)); });
    }
}

TEST_F(HardDiskTest, CommandsThroughTheDriver) {
    std::string path = Volume(1600);
    ASSERT_EQ(card->Load(0, path), "");
    struct Case {
        const char* what;
        uint8_t command, unit;
        uint16_t block;
        int error;
    };
    // ProDOS error codes: $27 I/O error, $28 no device connected.
    const Case cases[] = {
        {"status of unit 1", 0, 0x70, 0, 0x00},
        {"read of the last block", 1, 0x70, 1599, 0x00},
        {"read past the end", 1, 0x70, 1600, 0x27},
        {"write", 2, 0x70, 7, 0x00},
        {"format", 3, 0x70, 0, 0x00},
        {"unit 2 empty", 0, 0xF0, 0, 0x28},
        {"unknown command", 4, 0x70, 0, 0x27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t x = 0, y = 0;
        auto [a, carry] = Call(c.command, c.unit, 0x2000, c.block, &x, &y);
        EXPECT_EQ(a, c.error);
        EXPECT_EQ(carry, c.error != 0);
        if (c.command == 0 && c.error == 0) { EXPECT_EQ(x | y << 8, 1600) << "blocks"; }
    }
}

TEST_F(HardDiskTest, ReadAndWriteMoveBlocksAndTheWriteGoesBack) {
    std::string path = Volume(280);
    std::vector<uint8_t> before = ReadFileBytes(path);
    ASSERT_EQ(card->Load(0, path), "");
    ASSERT_EQ(Call(1, 0x70, 0x2000, 5).first, 0);
    EXPECT_TRUE(std::equal(m.memory.ram + 0x2000, m.memory.ram + 0x2200, before.begin() + 5 * 512));
    for (int i = 0; i < 512; i++)
        m.memory.ram[0x4000 + i] = static_cast<uint8_t>(0xA5 ^ i);
    ASSERT_EQ(Call(2, 0x70, 0x4000, 9).first, 0);
    EXPECT_EQ(ReadFileBytes(path), before) << "not yet written back";
    ASSERT_TRUE(card->Eject(0));
    std::vector<uint8_t> expected = before;
    std::copy(m.memory.ram + 0x4000, m.memory.ram + 0x4200, expected.begin() + 9 * 512);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// A 2MG volume keeps its header and comment; a locked one, or one another drive holds, is
// write-protected ($2B).
TEST_F(HardDiskTest, TwoMgVolumesAndWriteProtection) {
    std::vector<uint8_t> blocks(400 * 512, 0x11);
    std::string locked = dir.File("locked.2mg");
    WriteFileBytes(locked, TwoMgOf(1, blocks, "comment", true));
    ASSERT_EQ(card->Load(0, locked), "");
    EXPECT_EQ(Call(2, 0x70, 0x2000, 3).first, 0x2B);
    EXPECT_EQ(Call(1, 0x70, 0x2000, 3).first, 0x00);
    EXPECT_EQ(m.memory.ram[0x2000], 0x11);
    std::string open = dir.File("open.2mg");
    std::vector<uint8_t> original = TwoMgOf(1, blocks, "kept");
    WriteFileBytes(open, original);
    ASSERT_EQ(card->Load(1, open), "");
    m.memory.ram[0x2000] = 0x99;
    EXPECT_EQ(Call(2, 0xF0, 0x2000, 0).first, 0x00);
    ASSERT_TRUE(card->Eject(1));
    std::vector<uint8_t> expected = original;
    std::copy(m.memory.ram + 0x2000, m.memory.ram + 0x2200, expected.begin() + 64);
    EXPECT_EQ(ReadFileBytes(open), expected);
    ASSERT_EQ(card->Load(1, open), "");
    testing::internal::CaptureStderr();
    std::string problem = card->Load(0, open);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(problem, "");
    EXPECT_TRUE(card->Unit(0).heldElsewhere);
    EXPECT_EQ(Call(2, 0x70, 0x2000, 0).first, 0x2B);
}

TEST_F(HardDiskTest, ImagesItRefuse) {
    std::string small = Volume(100, "small.po");
    std::string dsk = Volume(280, "dos.dsk");
    std::string big = dir.File("big.hdv");
    WriteFileBytes(big, {});
    ASSERT_EQ(::truncate(big.c_str(), (int64_t{32} << 20) + 512), 0);
    std::string nib = dir.File("nib.2mg");
    WriteFileBytes(nib, TwoMgOf(2, PatternNib(1)));
    const std::pair<std::string, std::string> cases[] = {
        {small, "51200 bytes, not a ProDOS volume of 140 KiB or more in whole 512-byte blocks"},
        {dsk, "a DSK image (DOS order), not a ProDOS-order volume"},
        {big, "33554944 bytes: too large for the hard disk (at most 32 MiB)"},
        {nib, "a 2MG image of a 5.25-inch disk in DOS order or nibbles, not a ProDOS volume"},
    };
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(HardDiskImageProblem(path), problem);
        EXPECT_EQ(card->Load(0, path), problem);
        EXPECT_TRUE(card->Unit(0).path.empty());
    }
}

// What a freeze sees of a unit at the restore: its file as the session saw it, changed, gone.
TEST_F(HardDiskTest, FrozenSessionLoadsTheUnitsFilesAgain) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
        bool loaded, protect;
        const char* notice;
    };
    const Case cases[] = {
        {"as the session saw it", [](const std::string&) {}, true, false, ""},
        {"changed",
         [](const std::string& path) {
             std::vector<uint8_t> bytes = ReadFileBytes(path);
             bytes[20 * 512] ^= 0xFF;
             WriteFileBytes(path, bytes);
         },
         true, true, "is not the file the session was frozen with: it is restored write-protected"},
        {"gone", [](const std::string& path) { std::remove(path.c_str()); }, false, false,
         "cannot be loaded again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card = HardDiskInSlot7(m);
        std::string path = Volume(280);
        ASSERT_EQ(card->Load(1, path), "");
        // A write not yet written back goes to the file before the freeze.
        m.memory.ram[0x2000] = 0x5A;
        ASSERT_EQ(Call(2, 0xF0, 0x2000, 9).first, 0);
        std::string session = dir.File("hd.frz");
        ASSERT_EQ(FreezeSession(m, session), 0);
        EXPECT_EQ(ReadFileBytes(path)[9 * 512], 0x5A);
        card->Eject(1);
        c.change(path);
        testing::internal::CaptureStderr();
        ASSERT_EQ(RestoreSession(m, session), 0);
        std::string notice = testing::internal::GetCapturedStderr();
        card = FindHardDisk(m);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
        EXPECT_EQ(card->Unit(1).path, c.loaded ? path : "");
        EXPECT_EQ(card->Unit(0).path, "");
        if (!c.loaded) continue;
        // Frozen again, the session is the same.
        std::string again = dir.File("again.frz");
        ASSERT_EQ(FreezeSession(m, again), 0);
        EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(session));
        EXPECT_EQ(Call(0, 0xF0, 0, 0).first, c.protect ? 0x2B : 0x00);
        ASSERT_EQ(Call(1, 0xF0, 0x3000, 9).first, 0);
        EXPECT_EQ(m.memory.ram[0x3000], 0x5A);
        card->Eject(1);
    }
}

// The states the card takes: a unit is 0 (no image) or 1, the path's length (2 bytes), the
// path, and 24 bytes of what was seen of the file.
TEST_F(HardDiskTest, StatesTheCardTakesAndRefuses) {
    std::vector<uint8_t> unit = {1, 3, 0, '/', 'a', 'b'};
    unit.resize(unit.size() + 24, 0);
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> withNul = unit;
    withNul[4] = 0;
    struct Case {
        const char* what;
        uint8_t version;
        std::vector<uint8_t> state;
        bool taken;
    };
    const Case cases[] = {
        {"an earlier build's", 0, {}, true},
        {"version 0 with bytes", 0, {0}, false},
        {"two empty units", 1, {0, 0}, true},
        {"one unit with an image", 1, join(unit, {0}), true},
        {"one unit only", 1, {0}, false},
        {"a byte too many", 1, {0, 0, 0}, false},
        {"a unit cut short", 1, join({0}, std::vector<uint8_t>(unit.begin(), unit.end() - 1)),
         false},
        {"a NUL in the path", 1, join(withNul, {0}), false},
        {"an empty path", 1, {1, 0, 0, 0}, false},
        {"neither 0 nor 1", 1, {2, 0}, false},
        {"a newer version", 2, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeHardDiskCard()->LoadState(m, c.version, c.state), c.taken);
    }
}

// A session of an earlier build, whose hard disk kept no state (state version 0, no bytes),
// restores an empty card, and is frozen again as this build freezes an empty card.
TEST_F(HardDiskTest, SessionOfAnEarlierBuildRestoresAnEmptyCard) {
    std::string session = dir.File("empty.frz");
    ASSERT_EQ(FreezeSession(m, session), 0);
    std::vector<uint8_t> bytes = ReadFileBytes(session);
    // The cards chunk (kind 4): the card's name, its state version 1 and two units without an
    // image become version 0 and no state.
    const std::string name = "hard-disk";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end() + 1);
    ASSERT_NE(at, bytes.end());
    size_t version = static_cast<size_t>(at - bytes.begin()) + name.size() + 1;
    const std::vector<uint8_t> state = {1, 2, 0, 0, 0, 0, 0};
    ASSERT_TRUE(std::equal(state.begin(), state.end(), bytes.begin() + version));
    size_t chunk = 0;
    while (bytes[chunk] != 4) {
        ASSERT_LT(chunk + 6, bytes.size());
        chunk += 6 + (bytes[chunk + 2] | bytes[chunk + 3] << 8 | bytes[chunk + 4] << 16);
    }
    bytes[chunk + 2] -= 2; // no chunk of this file is near 256 bytes long
    bytes[version] = 0;
    bytes[version + 1] = 0;
    bytes.erase(bytes.begin() + version + 5, bytes.begin() + version + 7);
    SealChunks(bytes);
    std::string earlier = dir.File("earlier.frz");
    WriteFileBytes(earlier, bytes);
    ASSERT_EQ(card->Load(0, Volume(280)), "");
    ASSERT_EQ(RestoreSession(m, earlier), 0);
    card = FindHardDisk(m);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Unit(0).path, "");
    std::string again = dir.File("again.frz");
    ASSERT_EQ(FreezeSession(m, again), 0);
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(session));
}

// A unit's write-back keeps a file changed outside the program as NAME.1.bak, and writes
// nothing when the unit has no change of its own; after the quiet time the disk writer thread
// writes it, at the eject the card itself.
TEST_F(HardDiskTest, WriteBackKeepsAFileChangedOutside) {
    struct Case {
        const char* what;
        bool written, quiet;
    };
    const Case cases[] = {
        {"a block written, then quiet", true, true},
        {"a block written, then ejected", true, false},
        {"nothing written", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Volume(280, std::string(c.what) + ".po");
        ASSERT_EQ(card->Load(0, path), "");
        m.memory.ram[0x2000] = 0x77;
        if (c.written) { ASSERT_EQ(Call(2, 0x70, 0x2000, 4).first, 0); }
        std::vector<uint8_t> outside = ReadFileBytes(path);
        outside[100 * 512] ^= 0xFF;
        WriteFileBytes(path, outside);
        testing::internal::CaptureStderr();
        if (c.quiet) {
            card->AfterSlice(m, SpinDownCycles); // longer than the quiet time
            WaitForDiskWrites(m);
        } else {
            ASSERT_TRUE(card->Eject(0));
        }
        std::string notice = testing::internal::GetCapturedStderr();
        EXPECT_EQ(platform::PathExists(path + ".1.bak"), c.written);
        if (!c.written) {
            EXPECT_EQ(ReadFileBytes(path), outside);
            continue;
        }
        EXPECT_EQ(ReadFileBytes(path + ".1.bak"), outside);
        EXPECT_NE(
            notice.find("was changed outside the drive. Its content is kept as " + path + ".1.bak"),
            std::string::npos)
            << notice;
        std::vector<uint8_t> now = ReadFileBytes(path);
        EXPECT_EQ(now[4 * 512], 0x77);
        EXPECT_NE(now[100 * 512], outside[100 * 512]) << "the unit's own block";
        // Written back, the unit has nothing left to write: no second backup.
        ASSERT_TRUE(card->Eject(0));
        EXPECT_FALSE(platform::PathExists(path + ".2.bak"));
    }
}

} // namespace
