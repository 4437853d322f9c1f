// Real disks through the runner: DOS 3.3 and ProDOS boot, a saved program survives the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/woz_image.h"
#include "core/platform/trace.h"
#include "disk_controller.h"
#include "disk_fixtures.h"
#include "test_support.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class DiskBootTest : public MachineTest {
  protected:
    void SetUp() override {
        romDir = TestDataFile("apple2/Apple2.rom");
        if (romDir.empty()) GTEST_SKIP() << "test data apple2/Apple2.rom is absent";
        romDir.erase(romDir.rfind('/'));
    }
    // A copy of a test disk in the temporary directory.
    std::string Copy(const std::string& relative, const std::string& name) {
        std::string original = TestDataFile(relative);
        if (original.empty()) return "";
        std::string path = dir.File(name);
        WriteFileBytes(path, ReadFileBytes(original));
        return path;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--rom-dir", romDir, "--unthrottled"});
        return RunRunner(args);
    }
    // Boots the disk, lists its catalog and gives the run's output.
    RunResult Catalog(const std::vector<std::string>& disks) {
        std::vector<std::string> args = disks;
        for (const char* step :
             {"--wait-text", "DOS VERSION 3.3", "--run", "0.3", "--type", "CATALOG\\r",
              "--wait-text", "DISK VOLUME", "--run", "0.5", "--screen-text"})
            args.push_back(step);
        return Run(args);
    }
    // ProDOS 2.4.3 up to its menu of volumes, and BASIC.SYSTEM started from it ("B" twice
    // goes from BITSY.BOOT to BASIC.SYSTEM), then the steps `then`.
    RunResult BootProdosMenu(std::vector<std::string> args,
                             const std::vector<std::string>& then = {}) {
        for (const char* step : {"--timeout", "20", "--wait-text", "S6,D1:/PRODOS.2.4.3", "--run",
                                 "0.3", "--screen-text", "--type", "BB\\r", "--wait-text",
                                 "PRODOS BASIC 1.7", "--run", "0.3", "--screen-text"})
            args.push_back(step);
        args.insert(args.end(), then.begin(), then.end());
        return Run(args);
    }
    // A program saved as KEEPER on the DOS 3.3 disk in drive 1 (the save turns the disk for a
    // few seconds of emulated time at 300 rpm), and its LIST after loading it back in a run of
    // its own.
    RunResult SaveKeeper(std::vector<std::string> args) {
        for (const char* step :
             {"--run", "3", "--wait-text", "]", "--type",
              "10 PRINT \"SAVED ON DISK\"\\r20 END\\rSAVE KEEPER\\r", "--run", "5"})
            args.push_back(step);
        return Run(args);
    }
    RunResult LoadKeeper(const std::string& disk) {
        return Run({"--disk1", disk, "--run", "3", "--type", "LOAD KEEPER\\r", "--run", "1",
                    "--type", "LIST\\r", "--wait-text", "SAVED ON DISK", "--run", "0.3",
                    "--screen-text"});
    }
    std::string romDir;
    TempDir dir;
};

#define REQUIRE_COPY(var, relative, name)                                                          \
    std::string var = Copy(relative, name);                                                        \
    if (var.empty()) GTEST_SKIP() << "test data " << (relative) << " is absent"

TEST_F(DiskBootTest, DosMasterBootsAndListsItsCatalog) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    std::vector<uint8_t> before = ReadFileBytes(master);
    RunResult run = Catalog({"--disk1", master});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.trace, "DSK image recognised\n"));
    EXPECT_TRUE(Contains(run.out, "\n]CATALOG\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, " HELLO\n")) << run.out;
    EXPECT_EQ(ReadFileBytes(master), before) << "reading changes nothing";
}

// The (track, sector) pairs whose 256 bytes differ between two DSK images of the same size.
std::set<std::pair<int, int>> ChangedSectors(const std::vector<uint8_t>& a,
                                             const std::vector<uint8_t>& b) {
    std::set<std::pair<int, int>> changed;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            changed.insert({static_cast<int>(i / 4096), static_cast<int>(i % 4096 / 256)});
    return changed;
}

// Saved with either setting of the sector order: a DOS 3.3 disk shows its own, and the file
// loads back with the default setting.
TEST_F(DiskBootTest, SavedProgramSurvivesTheRun) {
    for (const char* setting : {"--no-turbo", "--prodos-order"}) {
        SCOPED_TRACE(setting);
        REQUIRE_COPY(blank, "apple2/blank.dsk", "blank.dsk");
        std::vector<uint8_t> before = ReadFileBytes(blank);
        RunResult save = SaveKeeper({setting, "--disk1", blank});
        ASSERT_EQ(save.status, 0) << save.out << save.err;
        EXPECT_TRUE(Contains(save.trace, "Track 34\n")) << "written back at the end of the run";
        // DOS 3.3 gives the two sectors of the file (track/sector list and data) on track 19,
        // the first free track, and updates the VTOC (track 17, sector 0) and the catalog
        // (17, 15): nothing else of the disk changes.
        EXPECT_EQ(ChangedSectors(before, ReadFileBytes(blank)),
                  (std::set<std::pair<int, int>>{{17, 0}, {17, 15}, {19, 14}, {19, 15}}));
        EXPECT_FALSE(Contains(save.err, "checksum error")) << save.err;
        EXPECT_FALSE(Contains(save.err, "nibble outside the 6-and-2 table")) << save.err;

        RunResult load = LoadKeeper(blank);
        ASSERT_EQ(load.status, 0) << load.out << load.err;
        EXPECT_TRUE(Contains(load.out, "10  PRINT \"SAVED ON DISK\"\n20  END\n")) << load.out;
    }
}

TEST_F(DiskBootTest, ProdosReachesItsVolumeMenuAndStartsAProgram) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    RunResult run = BootProdosMenu({"--disk1", prodos});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "S6,D1:/PRODOS.2.4.3\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "- BASIC.SYSTEM")) << run.out;
    EXPECT_TRUE(Contains(run.out, "PRODOS BASIC 1.7")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\n]")) << run.out;
}

TEST_F(DiskBootTest, ImageNameAndLayoutDecideTheSectorOrder) {
    REQUIRE_COPY(po, "apple2/prodos-2.4.3.po", "prodos.po");
    // .po is ProDOS order whatever the setting.
    RunResult named = BootProdosMenu({"--disk1", po, "--prodos-order"});
    EXPECT_EQ(named.status, 0) << named.out << named.err;
    // A .dsk holding a ProDOS volume in ProDOS order, and no DOS catalog, is read that way.
    std::string dsk = Copy("apple2/prodos-2.4.3.po", "prodos.dsk");
    RunResult detected = BootProdosMenu({"--disk1", dsk});
    EXPECT_EQ(detected.status, 0) << detected.out << detected.err;
    // .do is DOS order whatever the setting: the same bytes then do not boot.
    std::string dos = Copy("apple2/prodos-2.4.3.po", "prodos.do");
    RunResult wrong =
        Run({"--timeout", "3", "--prodos-order", "--disk1", dos, "--wait-text", "PRODOS"});
    EXPECT_NE(wrong.status, 0);
    // A DOS 3.3 disk stays in the order the setting gives: here DOS order, so it boots.
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    RunResult master_run = Catalog({"--disk1", master});
    EXPECT_EQ(master_run.status, 0) << master_run.out << master_run.err;
}

TEST_F(DiskBootTest, ProdosVolumeIsWrittenBackInTheOrderItWasRead) {
    std::string dsk = Copy("apple2/prodos-2.4.3.po", "prodos.dsk");
    if (dsk.empty()) GTEST_SKIP() << "test data apple2/prodos-2.4.3.po is absent";
    RunResult create =
        BootProdosMenu({"--disk1", dsk}, {"--type", "CREATE NEWDIR\\r", "--run", "3"});
    ASSERT_EQ(create.status, 0) << create.out << create.err;
    EXPECT_FALSE(Contains(create.out, "checksum error")) << create.out;
    RunResult list = BootProdosMenu(
        {"--disk1", dsk}, {"--type", "CAT\\r", "--wait-text", "BLOCKS FREE", "--screen-text"});
    ASSERT_EQ(list.status, 0) << list.out << list.err;
    EXPECT_TRUE(Contains(list.out, " NEWDIR          DIR ")) << list.out;
}

TEST_F(DiskBootTest, AuditFindsTheLanguageCardAsTheHardware) {
    REQUIRE_COPY(audit, "apple2/a2audit.dsk", "a2audit.dsk");
    RunResult run = Run({"--disk1", audit, "--timeout", "30", "--wait-text", "LANGUAGE CARD TESTS",
                         "--run", "0.3", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "APPLE II PLUS\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "LANGUAGE CARD TESTS SUCCEEDED\n")) << run.out;
}

// The cycle count of each --regs line of a run's output.
std::vector<int64_t> RegsCycles(const std::string& out) {
    std::vector<int64_t> cycles;
    for (const std::string& line : Lines(out)) {
        size_t at = line.find(" cycles=");
        if (line.rfind("PC=", 0) == 0 && at != std::string::npos)
            cycles.push_back(std::stoll(line.substr(at + 8)));
    }
    return cycles;
}

// Reference cycle counts for these disks on a Disk II turning at 300 rpm, measured for the
// project on the same images and firmware: DOS 3.3's banner and its first prompt, ProDOS 2.4.3's
// menu of volumes, Apple Pascal 1.3's COMMAND line (14.3 s on the reference, the Pascal disks'
// notes; its boot also looks for a disk in the empty drive 2). The disk's timing must bring the
// boots within 5 % of them.
struct BootCase {
    const char* disk;
    std::vector<const char*> texts;
    std::vector<int64_t> cycles;
};

TEST_F(DiskBootTest, BootsTakeTheCyclesOfADiskTurningAt300Rpm) {
    const BootCase cases[] = {
        {"apple2/dos33-master.dsk", {"DOS VERSION 3.3", "]"}, {5460000, 10640000}},
        {"apple2/prodos-2.4.3.po", {"S6,D1:/PRODOS.2.4.3"}, {9060000}},
        {"pascal/pascal-apple1.dsk", {"COMMAND"}, {14625000}},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.disk);
        REQUIRE_COPY(disk, c.disk, "boot.dsk");
        std::vector<std::string> args = {"--disk1", disk, "--timeout", "30"};
        for (const char* text : c.texts)
            args.insert(args.end(), {"--wait-text", text, "--regs"});
        RunResult run = Run(args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::vector<int64_t> cycles = RegsCycles(run.out);
        ASSERT_EQ(cycles.size(), c.cycles.size()) << run.out;
        for (size_t i = 0; i < cycles.size(); i++)
            EXPECT_NEAR(static_cast<double>(cycles[i]), static_cast<double>(c.cycles[i]),
                        0.05 * static_cast<double>(c.cycles[i]))
                << c.texts[i];
    }
}

// An empty drive reads nothing, where no address field turns up: DOS gives up after its
// retries, about 3.9 s after the command on the reference machine (measured for the project
// side by side); within 10 % of that.
TEST_F(DiskBootTest, CatalogOfAnEmptyDriveEndsWithIOError) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    RunResult run = Run({"--disk1", master, "--timeout", "30", "--wait-text", "DOS VERSION 3.3",
                         "--run", "0.3", "--type", "CATALOG,D2\\r", "--regs", "--wait-text",
                         "I/O ERROR", "--regs", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "]CATALOG,D2\n\nI/O ERROR\n")) << run.out;
    std::vector<int64_t> cycles = RegsCycles(run.out);
    ASSERT_EQ(cycles.size(), 2u) << run.out;
    EXPECT_NEAR(static_cast<double>(cycles[1] - cycles[0]), 3.9 * 1022727, 0.1 * 3.9 * 1022727);
}

// A NIB image of a DSK test disk, as a drive loads it: each track's nibbles, then sync bytes up
// to the NIB track length.
std::vector<uint8_t> NibOfDsk(Machine& m, const std::string& dsk) {
    InitDisk(Disk6(m));
    platform::SetTraceSink([](const char*) {});
    int read = Disk6(m).Drive1.ReadImage(m, dsk);
    platform::SetTraceSink(nullptr);
    EXPECT_EQ(read, 0);
    std::vector<uint8_t> nib(NibImageBytes, 0xFF);
    std::vector<uint8_t> tracks = Disk6(m).Drive1.ImageNibbles();
    for (size_t t = 0; t < 35 && read == 0; t++)
        std::memcpy(nib.data() + t * NibTrackLength, tracks.data() + t * DskTrackLength,
                    DskTrackLength);
    Disk6(m).Drive1.Init(1);
    return nib;
}

// The bit-stream kinds made from a DSK test disk by the project's own code.
struct MadeImage {
    const char* name;
    std::vector<uint8_t> (*make)(Machine& m, const std::string& dsk);
    const char* recognised;
};
const MadeImage MadeImages[] = {
    {"disk.nib", NibOfDsk, "NIB image recognised\n"},
    {"disk.woz", [](Machine& m, const std::string& dsk) { return WozOfDsk(m, dsk); },
     "WOZ image recognised\n"},
};

// The image of that kind made from a DSK file, in a file of the temporary directory.
std::string MakeImage(Machine& m, const TempDir& dir, const MadeImage& kind, const std::string& dsk,
                      std::vector<uint8_t>* image) {
    *image = kind.make(m, dsk);
    std::string path = dir.File(kind.name);
    WriteFileBytes(path, *image);
    return path;
}

TEST_F(DiskBootTest, ImagesMadeFromTheMasterBoot) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    for (const MadeImage& kind : MadeImages) {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> image;
        std::string path = MakeImage(m, dir, kind, master, &image);
        RunResult run = Catalog({"--disk1", path});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(Contains(run.trace, kind.recognised));
        EXPECT_TRUE(Contains(run.out, "\n]CATALOG\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, " HELLO\n")) << run.out;
        EXPECT_EQ(ReadFileBytes(path), image);
    }
}

// A save goes back into the file: DOS reads it again after a restart. In a NIB file only the
// catalog's track (17) and the file's (19) differ; a WOZ file stays a valid WOZ (CRC, chunks).
TEST_F(DiskBootTest, SaveIsWrittenBackIntoTheImage) {
    REQUIRE_COPY(blank, "apple2/blank.dsk", "blank.dsk");
    for (const MadeImage& kind : MadeImages) {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> image;
        std::string path = MakeImage(m, dir, kind, blank, &image);
        RunResult save = SaveKeeper({"--disk1", path});
        ASSERT_EQ(save.status, 0) << save.out << save.err;
        std::vector<uint8_t> after = ReadFileBytes(path);
        ASSERT_EQ(after.size(), image.size());
        if (kind.make == NibOfDsk) {
            std::set<size_t> tracks;
            for (size_t i = 0; i < image.size(); i++)
                if (image[i] != after[i]) tracks.insert(i / NibTrackLength);
            EXPECT_EQ(tracks, (std::set<size_t>{17, 19}));
        } else {
            WozLayout layout;
            EXPECT_EQ(ParseWoz(after.data(), after.size(), &layout), "");
            EXPECT_NE(after, image);
        }
        RunResult load = LoadKeeper(path);
        ASSERT_EQ(load.status, 0) << load.out << load.err;
        EXPECT_TRUE(Contains(load.out, "10  PRINT \"SAVED ON DISK\"\n")) << load.out;
    }
}

// ProDOS from a WOZ 2.1 disk of flux tracks.
TEST_F(DiskBootTest, FluxProdosDiskBoots) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    std::string flux = dir.File("flux.woz");
    WriteFileBytes(flux, WozOfDsk(m, prodos, true));
    RunResult run = BootProdosMenu({"--disk1", flux});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "S6,D1:/PRODOS.2.4.3\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "PRODOS BASIC 1.7")) << run.out;
}

// A 2MG of a DOS 3.3 disk and one of a ProDOS volume boot.
TEST_F(DiskBootTest, TwoMgImagesBoot) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    std::string dos = dir.File("dos.2mg");
    WriteFileBytes(dos, TwoMgOf(0, ReadFileBytes(master)));
    RunResult run = Catalog({"--disk1", dos});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, " HELLO\n")) << run.out;
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    std::string po = dir.File("prodos.2mg");
    WriteFileBytes(po, TwoMgOf(1, ReadFileBytes(prodos)));
    RunResult menu = BootProdosMenu({"--disk1", po});
    ASSERT_EQ(menu.status, 0) << menu.out << menu.err;
    EXPECT_TRUE(Contains(menu.out, "PRODOS BASIC 1.7")) << menu.out;
}

// An empty ProDOS volume named BIG of `blocks` blocks, as ProDOS lays it out: boot blocks 0-1,
// the volume directory in blocks 2-5, the free-block bitmap from block 6.
std::vector<uint8_t> EmptyProdosVolume(uint32_t blocks) {
    std::vector<uint8_t> volume(size_t{blocks} * 512, 0);
    auto block = [&](uint32_t n) { return volume.data() + size_t{n} * 512; };
    for (uint32_t n = 2; n <= 5; n++) {
        block(n)[0] = static_cast<uint8_t>(n == 2 ? 0 : n - 1);
        block(n)[2] = static_cast<uint8_t>(n == 5 ? 0 : n + 1);
    }
    uint8_t* header = block(2) + 4;
    header[0] = 0xF3; // the volume directory header, a name of 3 letters
    std::copy_n("BIG", 3, header + 1);
    header[0x1E] = 0xC3; // access: read, write, rename, destroy
    header[0x1F] = 0x27; // entry length
    header[0x20] = 0x0D; // entries a block
    header[0x23] = 6;    // the bitmap's first block
    header[0x25] = static_cast<uint8_t>(blocks);
    header[0x26] = static_cast<uint8_t>(blocks >> 8);
    uint32_t bitmapBlocks = (blocks + 4095) / 4096;
    for (uint32_t n = 6 + bitmapBlocks; n < blocks; n++) // a set bit: a free block
        block(6)[n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
    return volume;
}

// ProDOS from the hard disk: its menu lists the volume, and BASIC.SYSTEM saves a program on a
// 32 MiB volume in unit 2 that is there after a restart.
TEST_F(DiskBootTest, ProdosBootsFromTheHardDiskAndSavesOnA32MiBVolume) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    std::string big = dir.File("big.hdv");
    WriteFileBytes(big, EmptyProdosVolume(65535));
    auto run = [&](const std::vector<std::string>& then) {
        std::vector<std::string> args = {"--hd1",
                                         prodos,
                                         "--hd2",
                                         big,
                                         "--timeout",
                                         "30",
                                         "--wait-text",
                                         "S7,D1:/PRODOS.2.4.3",
                                         "--run",
                                         "0.3",
                                         "--screen-text",
                                         "--type",
                                         "BB\\r",
                                         "--wait-text",
                                         "PRODOS BASIC 1.7",
                                         "--run",
                                         "0.3"};
        args.insert(args.end(), then.begin(), then.end());
        return Run(args);
    };
    RunResult save =
        run({"--type", "10 PRINT \"ON THE BIG ONE\"\\rSAVE /BIG/KEEPER\\r", "--run", "2", "--type",
             "CAT /BIG\\r", "--wait-text", "BLOCKS FREE", "--run", "0.3", "--screen-text"});
    ASSERT_EQ(save.status, 0) << save.out << save.err;
    EXPECT_TRUE(Contains(save.out, "S7,D1:/PRODOS.2.4.3\n")) << save.out;
    EXPECT_TRUE(Contains(save.out, " KEEPER          BAS       1")) << save.out;
    // 65535 blocks less the boot blocks, the directory, 16 bitmap blocks and the file's one.
    EXPECT_TRUE(Contains(save.out, "BLOCKS FREE:65512")) << save.out;
    EXPECT_EQ(ReadFileBytes(big).size(), size_t{65535} * 512);
    RunResult load = run({"--type", "LOAD /BIG/KEEPER\\rLIST\\r", "--wait-text", "ON THE BIG",
                          "--run", "0.3", "--screen-text"});
    ASSERT_EQ(load.status, 0) << load.out << load.err;
    EXPECT_TRUE(Contains(load.out, "10  PRINT \"ON THE BIG ONE\"")) << load.out;
}

// A session frozen at ProDOS's menu of the hard disk's volumes goes on in another run:
// BASIC.SYSTEM is read from the volume the restore loaded again, and the restored session
// frozen at once is the same file.
TEST_F(DiskBootTest, SessionFrozenWithTheHardDiskGoesOnFromItsVolume) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    std::string session = dir.File("menu.frz"), again = dir.File("again.frz");
    RunResult freeze = Run({"--hd1", prodos, "--timeout", "20", "--wait-text",
                            "S7,D1:/PRODOS.2.4.3", "--run", "0.3", "--freeze", session});
    ASSERT_EQ(freeze.status, 0) << freeze.out << freeze.err;
    RunResult restore =
        Run({"--unfreeze", session, "--freeze", again, "--timeout", "20", "--type", "BB\\r",
             "--wait-text", "PRODOS BASIC 1.7", "--run", "0.3", "--type", "CAT /PRODOS.2.4.3\\r",
             "--wait-text", "BLOCKS FREE", "--run", "0.3", "--screen-text"});
    ASSERT_EQ(restore.status, 0) << restore.out << restore.err;
    EXPECT_TRUE(Contains(restore.out, " BASIC.SYSTEM    SYS")) << restore.out;
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(session));
}

// The built-in firmware boots the hard disk too when drive 1 has no disk.
TEST_F(DiskBootTest, BuiltInFirmwareBootsTheHardDisk) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    TempDir noFirmware;
    RunResult run =
        RunRunner({"--rom-dir", noFirmware.path(), "--unthrottled", "--hd1", prodos, "--timeout",
                   "20", "--wait-text", "S7,D1:/PRODOS.2.4.3", "--run", "0.3", "--screen-text"});
    EXPECT_TRUE(Contains(run.out, "S7,D1:/PRODOS.2.4.3\n")) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "- BASIC.SYSTEM")) << run.out;
}

// An 800 KiB ProDOS volume given as a floppy goes to the hard disk, with a notice, and boots.
TEST_F(DiskBootTest, LargeProdosVolumeForTheDriveGoesToTheHardDisk) {
    REQUIRE_COPY(prodos, "apple2/prodos-2.4.3.po", "prodos.po");
    std::vector<uint8_t> volume = ReadFileBytes(prodos);
    volume.resize(819200);
    std::string big = dir.File("big.po");
    WriteFileBytes(big, volume);
    RunResult run = Run({"--disk1", big, "--timeout", "20", "--wait-text", "S7,D1:/PRODOS.2.4.3",
                         "--run", "0.3", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "S7,D1:/PRODOS.2.4.3\n")) << run.out;
    EXPECT_TRUE(Contains(run.err, big + " is a ProDOS volume of 800 KiB, too large for a Disk II: "
                                        "it is in unit 1 of the hard disk in slot 7 instead."))
        << run.err;
}

// The public test files of other kinds load; none boots with the 16-sector boot code, as on the
// machine.
TEST_F(DiskBootTest, PublicImageFilesLoad) {
    const std::pair<const char*, int32_t> files[] = {
        {"formats/rdos3-rss-save.woz", WozImage},
        {"formats/rdos32-shiloh-save.woz", WozImage},
        {"formats/dos32-nib-disk.2mg", TwoMgImage},
    };
    for (auto [name, kind] : files) {
        SCOPED_TRACE(name);
        std::string path = TestDataFile(name);
        if (path.empty()) GTEST_SKIP() << "test data " << name << " is absent";
        InitDisk(Disk6(m));
        platform::SetTraceSink([](const char*) {});
        int read = Disk6(m).Drive1.ReadImage(m, path);
        platform::SetTraceSink(nullptr);
        ASSERT_EQ(read, 0);
        EXPECT_EQ(Disk6(m).Drive1.ImageKind, kind);
        // A WOZ track of a turn at 300 rpm, or a NIB track.
        EXPECT_GE(Disk6(m).Drive1.BitsAt(0), 50000);
        Disk6(m).Drive1.Init(1);
    }
}

TEST_F(DiskBootTest, SwapPutsAnotherListEntryIntoTheDrive) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    REQUIRE_COPY(blank, "apple2/blank.dsk", "blank.dsk");
    RunResult run = Run({"--disk1", master,       "--disk1",       dir.File("absent.dsk"),
                         "--disk1", blank,        "--wait-text",   "DOS VERSION 3.3",
                         "--run",   "0.3",        "--swap1",       "1",
                         "--type",  "CATALOG\\r", "--wait-text",   "DISK VOLUME",
                         "--run",   "0.5",        "--screen-text", "--swap1",
                         "2"});
    EXPECT_EQ(run.status, 1) << "the list has two entries";
    EXPECT_TRUE(Contains(run.err, "--disk1: cannot open '" + dir.File("absent.dsk") +
                                      "': No such file or directory\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "--swap1: drive 1 has no list entry 2")) << run.err;
    EXPECT_TRUE(Contains(run.out, "\n]CATALOG\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "MASTER CREATE")) << "the blank disk is in the drive";
    EXPECT_TRUE(Contains(run.out, " HELLO\n")) << run.out;
}

TEST_F(DiskBootTest, OptionValues) {
    for (const char* bad : {"x", "-1", "100"}) {
        RunResult run = Run({"--swap2", bad});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_TRUE(Contains(run.err, "--swap2")) << run.err;
    }
    RunResult empty = Run({"--swap2", "0"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(Contains(empty.err, "--swap2: drive 2 has no list entry 0")) << empty.err;
}

TEST_F(DiskBootTest, ReadOnlyImageAnswersWriteProtected) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    ASSERT_EQ(chmod(master.c_str(), 0444), 0);
    std::vector<uint8_t> before = ReadFileBytes(master);
    RunResult save =
        Run({"--disk1", master, "--wait-text", "DOS VERSION 3.3", "--run", "1", "--wait-text", "]",
             "--type", "10 END\\rSAVE KEEPER\\r", "--wait-text", "WRITE PROTECTED"});
    ASSERT_EQ(save.status, 0) << save.out << save.err;
    EXPECT_TRUE(Contains(save.err, "--disk1: the image is read-only, loaded write-protected: '" +
                                       master + "'"))
        << save.err;
    EXPECT_EQ(ReadFileBytes(master), before);
}

TEST_F(DiskBootTest, SaveIsKeptWhenTheRunnerIsKilledAfterItsFlush) {
    REQUIRE_COPY(blank, "apple2/dos33-master.dsk", "master.dsk");
    std::string trace = dir.File("trace.txt"); // written a line at a time: the written-back one
    std::vector<std::string> args = {
        TARVELIN_RUNNER, "--rom-dir", romDir,    "--unthrottled",
        "--disk1",       blank,       "--run",   "3",
        "--wait-text",   "]",         "--type",  "10 END\\rSAVE KEEPER\\r",
        "--run",         "600",       "--trace", trace};
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::string out = dir.File("out");
        if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "a", stderr)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Killed as soon as the flush of the save has landed, long before the end of the run.
    std::string out;
    int status = 0;
    bool ended = false;
    while (!Contains(out, "Disk image written back: " + blank) && !ended) {
        usleep(20000);
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::vector<uint8_t> lines = ReadFileBytes(trace); // empty while there is none
        out.assign(lines.begin(), lines.end());
    }
    kill(pid, SIGKILL);
    if (!ended) waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << out;
    EXPECT_EQ(ReadFileBytes(blank).size(), 143360u);

    RunResult load = Run({"--disk1", blank, "--wait-text", "DOS VERSION 3.3", "--run", "1",
                          "--type", "LOAD KEEPER\\rLIST\\r", "--wait-text", "10  END"});
    EXPECT_EQ(load.status, 0) << load.out << load.err;
}

// A second Disk II in slot 5 (put there by --s5d1, the slot being empty) with its own drives:
// DOS 3.3, booted from slot 6, lists the disk of slot 5 and saves a program on it, which goes
// back to that disk's file; the disk of slot 6 is left as it was.
TEST_F(DiskBootTest, DosReadsAndWritesTheDiskIIOfSlotFive) {
    REQUIRE_COPY(master, "apple2/dos33-master.dsk", "master.dsk");
    REQUIRE_COPY(blank, "apple2/blank.dsk", "blank.dsk");
    std::vector<uint8_t> masterBefore = ReadFileBytes(master), blankBefore = ReadFileBytes(blank);
    RunResult run = Run({"--disk1",
                         master,
                         "--s5d1",
                         blank,
                         "--wait-text",
                         "DOS VERSION 3.3",
                         "--run",
                         "0.3",
                         "--type",
                         "CATALOG,S5,D1\\r",
                         "--wait-text",
                         "DISK VOLUME",
                         "--run",
                         "0.5",
                         "--screen-text",
                         "--type",
                         "10 PRINT \"IN SLOT 5\"\\rSAVE KEEPER,S5,D1\\r",
                         "--run",
                         "5",
                         "--type",
                         "CATALOG,S5,D1\\r",
                         "--wait-text",
                         "A 002 KEEPER",
                         "--run",
                         "0.5",
                         "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string first = run.out.substr(0, run.out.find("]SAVE KEEPER"));
    EXPECT_TRUE(Contains(first, "]CATALOG,S5,D1\n")) << run.out;
    EXPECT_TRUE(Contains(first, " HELLO\n")) << run.out;
    EXPECT_FALSE(Contains(first, "INTBASIC")) << "the master's catalog is slot 6's: " << run.out;
    EXPECT_TRUE(Contains(run.out, " A 002 KEEPER\n")) << run.out;
    // As for the save on drive 1 of slot 6 (SavedProgramSurvivesTheRun): the VTOC, the catalog
    // and the file's two sectors on track 19.
    EXPECT_EQ(ChangedSectors(blankBefore, ReadFileBytes(blank)),
              (std::set<std::pair<int, int>>{{17, 0}, {17, 15}, {19, 14}, {19, 15}}));
    EXPECT_EQ(ReadFileBytes(master), masterBefore);
}

// --s5d1 and --s5d2 need slot 5 empty or holding a Disk II.
TEST_F(DiskBootTest, SlotFiveHoldingAnotherCardRefusesItsDriveOptions) {
    REQUIRE_COPY(blank, "apple2/blank.dsk", "blank.dsk");
    SettingsHome home{dir.path()};
    WriteFileBytes(dir.File("tarvelin-slots"), {'s', 'l', 'o', 't', '5', '=', 'M', 'o', 'c', 'k',
                                                'i', 'n', 'g', 'b', 'o', 'a', 'r', 'd', '\n'});
    for (const char* option : {"--s5d1", "--s5d2"}) {
        SCOPED_TRACE(option);
        RunResult run = Run({"--settings", option, blank, "--regs"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Contains(run.err, std::string("tarvelin-run: ") + option +
                                          ": slot 5 holds another card, not a Disk II\n"))
            << run.err;
        EXPECT_FALSE(Contains(run.out, "PC=")) << "the run ends there";
    }
}

} // namespace
