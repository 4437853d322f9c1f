// The slots file through the runner: read at start with --settings, its problems on standard
// error, and the firmware booting from the slot it gives the Disk II.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SlotsRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string master = TestDataFile("apple2/dos33-master.dsk");
        if (master.empty()) GTEST_SKIP() << "test data apple2/dos33-master.dsk is absent";
        WriteFileBytes(disk, ReadFileBytes(master));
    }
    void WriteSlots(const std::string& text) {
        WriteFileBytes(slots, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The runner with the user's settings, the master in drive 1, on the firmware of romDir.
    RunResult Run(const std::string& romDir, std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"--settings", "--rom-dir", romDir, "--unthrottled", "--disk1", disk});
        return RunRunner(args);
    }
    TempDir dir, noFirmware;
    SettingsHome home{dir.path()};
    std::string disk = dir.File("master.dsk"), slots = dir.File("tarvelin-slots");
};

// On the built-in firmware the master's boot ends at the BRK at BASIC's entry, which the firmware
// does not have, that the monitor shows ("E000-") at 2 595 947 cycles (measured with --wait-text
// and --regs); its cold start looks for a disk in
// slot 6 only, and its boot program drives slot 6's switches. Without a Disk II there, the
// banner stays with the monitor's prompt, also when the Disk II is in slot 5 (measured: the
// prompt after 5 s; "C500G" there ends at a BRK at $C66F, the boot program's jump into slot 6's
// page).
TEST_F(SlotsRunnerTest, BuiltInFirmwareBootsOnlyFromSlotSix) {
    const struct {
        const char* slots;
        bool boots;
    } cases[] = {{"", true},
                 {"slot6 = Disk II\n", true},
                 {"slot6 =\n", false},
                 {"slot5 = Disk II\n", false}};
    for (const auto& c : cases) {
        WriteSlots(c.slots);
        RunResult run = Run(noFirmware.path(), {"--run", "5", "--screen-text"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Contains(run.out, "\nE000-"), c.boots) << c.slots << run.out;
        EXPECT_TRUE(Contains(run.out, "\n*\n")) << c.slots << run.out;
    }
}

// The ][+ firmware looks for a disk controller from slot 7 down: with the Disk II in slot 5 it
// boots DOS from there (measured: "DOS VERSION 3.3" as from slot 6); without one it starts
// BASIC.
TEST_F(SlotsRunnerTest, PlusFirmwareBootsFromTheSlotOfTheDiskII) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    std::string romDir = rom.substr(0, rom.rfind('/'));
    WriteSlots("slot6 =\nslot5 = Disk II\n");
    RunResult moved =
        Run(romDir, {"--wait-text", "DOS VERSION 3.3", "--run", "0.3", "--type", "CATALOG\\r",
                     "--wait-text", "DISK VOLUME", "--run", "0.5", "--screen-text"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_TRUE(Contains(moved.out, " HELLO\n")) << moved.out;

    WriteSlots("slot6 =\n");
    RunResult none = Run(romDir, {"--run", "3", "--screen-text"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(Contains(none.out, "APPLE ][\n")) << none.out;
    EXPECT_TRUE(Contains(none.out, "\n]\n")) << none.out;
}

TEST_F(SlotsRunnerTest, ABadLineIsReportedAndTheFileKept) {
    const std::string text = "slot6 = Disk II\nslot5 = Disk 2\n";
    WriteSlots(text);
    RunResult run = Run(noFirmware.path(), {"--run", "0.1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "tarvelin-run: " + slots +
                                      ", line 2: no card is named \"Disk 2\" (the cards: "
                                      "disk-ii, hard-disk, mockingboard; slot 0: language-card); "
                                      "slot 5 stays empty\n"))
        << run.err;
    EXPECT_EQ(ReadFileBytes(slots), std::vector<uint8_t>(text.begin(), text.end()));
}

TEST_F(SlotsRunnerTest, WrittenAtTheEndOnlyWithTheSettings) {
    RunResult plain = RunRunner({"--rom-dir", noFirmware.path(), "--run", "0.01"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(ReadFileBytes(slots).empty());
    RunResult run = Run(noFirmware.path(), {"--run", "0.01"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> written = ReadFileBytes(slots);
    EXPECT_TRUE(Contains(std::string(written.begin(), written.end()), "\nslot6 = disk-ii\n"));
}

} // namespace
