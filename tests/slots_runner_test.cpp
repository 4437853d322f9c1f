// The slots file through the runner: read at start with --settings, its problems on standard
// error, and the firmware booting from the slot it gives the Disk II.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/card.h"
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

// --slot and --ram on the built-in firmware, without the slots file or with it.
class CardChoiceRunnerTest : public ::testing::Test {
  protected:
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--rom-dir", noFirmware.path(), "--unthrottled"});
        return RunRunner(args);
    }
    TempDir dir, noFirmware;
    SettingsHome home{dir.path()};
    std::string slots = dir.File("tarvelin-slots");
};

// The built-in firmware holds the Disk II's boot ROM at $C600; it shows in the card's slot, and
// an empty slot's page holds zeros.
TEST_F(CardChoiceRunnerTest, ACardChosenShowsInItsSlotOnly) {
    const struct {
        std::vector<std::string> choices;
        bool five, six; // the boot ROM in $C500, in $C600
    } cases[] = {
        {{}, false, true},
        {{"--slot", "6="}, false, false},
        {{"--slot", "5=disk-ii"}, true, true}, // a second Disk II
        {{"--slot", "5=Disk II"}, true, true}, // the name earlier builds wrote
        {{"--slot", "6=", "--slot", "5=disk-ii"}, true, false},
        {{"--slot", "5=mockingboard", "--slot", "6=disk-ii"}, false, true},
    };
    const std::string zeros = " 00 00 00 00 00 00 00 00\n";
    for (const auto& c : cases) {
        std::vector<std::string> args = c.choices;
        args.insert(args.end(), {"--run", "0.1", "--peek", "C500.C507", "--peek", "C600.C607"});
        RunResult run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(!Contains(run.out, "C500-" + zeros), c.five) << run.out;
        EXPECT_EQ(!Contains(run.out, "C600-" + zeros), c.six) << run.out;
    }
}

// A program typed at the monitor: $C081 twice (the language card's RAM written), $55 stored at
// $D000, $C080 (its RAM read), $D000 copied to $0320, $C082 (the ROM read again), RTS. With
// 64 KiB $0320 holds the $55; with 48 KiB the write is lost and the ROM's byte is read.
TEST_F(CardChoiceRunnerTest, RamChoosesTheLanguageCard) {
    for (const char* ram : {"64", "48"}) {
        RunResult run =
            Run({"--ram", ram, "--run", "2", "--type",
                 "300:AD 81 C0 AD 81 C0 A9 55 8D 00 D0 AD 80 C0 AD 00 D0 8D 20 03 AD 82 C0 60\\r"
                 "300G\\r",
                 "--run", "0.5", "--peek", "320"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Contains(run.out, "0320- 55\n"), ram == std::string("64")) << ram << run.out;
    }
}

TEST_F(CardChoiceRunnerTest, BadChoicesAreUsageErrorsNamingTheValidOnes) {
    const std::string cards = "(the cards: disk-ii, hard-disk, mockingboard";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--slot", "8=disk-ii"}, "--slot: not N=NAME with a slot N from 1 to 7 " + cards},
        {{"--slot", "0="}, "--slot: not N=NAME with a slot N from 1 to 7 " + cards},
        {{"--slot", "disk-ii"}, "--slot: not N=NAME with a slot N from 1 to 7 " + cards},
        {{"--slot", "5=floppy"}, "--slot: no card is named \"floppy\" " + cards + "): '5=floppy'"},
        {{"--slot", "5=disk-ii", "--slot", "5="}, "--slot: slot 5 is chosen twice: '5='"},
        {{"--ram", "32"},
         "--ram: not 48 (KiB, no language-card) or 64 (the language-card in slot 0): '32'"},
        {{"--slot"}, "--slot: missing value"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--regs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, "tarvelin-run: " + c.error)) << run.err;
        EXPECT_EQ(run.out, "") << "nothing ran";
    }
}

// The slots file keeps its own cards: those of --slot and --ram are this run's.
TEST_F(CardChoiceRunnerTest, TheSlotsFileKeepsItsOwnCards) {
    const std::string text = "slot6 = Disk II\nslot4 =\n";
    WriteFileBytes(slots, std::vector<uint8_t>(text.begin(), text.end()));
    RunResult run = Run({"--settings", "--slot", "6=", "--slot", "4=mockingboard", "--ram", "48",
                         "--run", "0.1", "--peek", "C600.C607"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "C600- 00 00 00 00 00 00 00 00\n")) << run.out;
    EXPECT_EQ(ReadFileBytes(slots), std::vector<uint8_t>(text.begin(), text.end()));

    std::remove(slots.c_str());
    run = Run({"--settings", "--slot", "5=disk-ii", "--slot", "7=hard-disk", "--run", "0.1"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> written = ReadFileBytes(slots);
    std::string saved(written.begin(), written.end());
    EXPECT_TRUE(Contains(saved, "\nslot0 = language-card\n")) << saved;
    EXPECT_TRUE(Contains(saved, "\nslot5 = \nslot6 = disk-ii\nslot7 = \n")) << saved;
}

TEST_F(CardChoiceRunnerTest, HelpListsTheCardsOfTheTable) {
    RunResult run = RunRunner({"--help"});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, "  --slot N=NAME ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  --ram KIB ")) << run.out;
    for (size_t i = 0; i < CardKindCount; i++) {
        const CardKind& kind = CardKinds[i];
        EXPECT_EQ(Contains(run.out, "\n  " + std::string(kind.name) + " "), kind.defaultSlot != 0)
            << kind.name << run.out;
    }
    EXPECT_TRUE(Contains(run.out, "  disk-ii                Disk II (slot 6 by default)\n"))
        << run.out;
}

} // namespace
