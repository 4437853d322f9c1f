// Frozen sessions and the settings file through the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/session/session_chunks.h"
#include "test_support.h"

namespace {

// Runs the runner with real command lines and checks its exit status, its output streams and the
// files it leaves behind. The session tests freeze in one run and restore in another, so the
// session file, plus a disk image in one case, is what carries state between them. Screens come
// back as printed text: LastScreen cuts out the final 24 lines and Counts turns those into numbers
// to compare. The settings tests add a settings home inside the same temporary directory and read
// the stored bytes directly. Options act in the order given, so where a --freeze, --run or
// --screen-text stands decides what a test sees.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The 24 screen lines printed by the last --screen-text of a run.
std::vector<std::string> LastScreen(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Too little output gives an empty screen instead of an iterator before the beginning; Counts
    // then finds no numbers and the caller's size assertion fails.
    if (lines.size() < 24) return {};
    return {lines.end() - 24, lines.end()};
}

// The numbers printed by the counting loop, top to bottom.
std::vector<long> Counts(const std::vector<std::string>& screen) {
    std::vector<long> counts;
    // The empty check matters: find_first_not_of also returns npos for an empty line, and
    // std::stol throws when it is given no digits. Lines such as a prompt or the typed program are
    // passed over.
    for (const std::string& line : screen)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            counts.push_back(std::stol(line));
    return counts;
}

// Without the firmware the runner warns and runs all the same: enough for the file handling.
class SessionRunnerTest : public ::testing::Test {
  protected:
    // Puts the ROM directory and --unthrottled ahead of the caller's arguments, so they are in
    // force before the first action. With no ROM file found, the temporary directory stands in as
    // the ROM directory.
    RunResult Run(std::vector<std::string> args) {
        std::string rom = TestDataFile("apple2/Apple2.rom");
        std::string romDir = rom.empty() ? dir.path() : rom.substr(0, rom.rfind('/'));
        args.insert(args.begin(), {"--rom-dir", romDir, "--unthrottled"});
        return RunRunner(args);
    }
    TempDir dir;
    // Declared after dir because members are initialised in declaration order and this one calls
    // dir.File.
    std::string session = dir.File("state.frz");
};

TEST_F(SessionRunnerTest, RunningProgramGoesOnInANewRunner) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    // The doubled backslash hands the runner a backslash and an r, not a carriage return
    // character. The program counts without end, so the freeze catches it in the middle of its
    // work.
    RunResult freeze =
        Run({"--run", "1", "--reset", "--run", "0.5", "--type", "10 I=I+1:PRINT I:GOTO 10\\rRUN\\r",
             "--run", "1", "--freeze", session, "--screen-text"});
    ASSERT_EQ(freeze.status, 0) << freeze.out << freeze.err;
    EXPECT_TRUE(Contains(freeze.trace, "Freeze: " + session + "\n"));
    std::vector<std::string> frozen = LastScreen(freeze.out);
    std::vector<long> before = Counts(frozen);
    ASSERT_GT(before.size(), 10u) << freeze.out;

    // Two screens are printed, one straight after the restore and one after 0.2 s more of running.
    // They are the last 48 lines of the output: the first 24 must equal the frozen screen, the
    // last 24 show the progress.
    RunResult thaw = Run({"--unfreeze", session, "--screen-text", "--run", "0.2", "--screen-text"});
    ASSERT_EQ(thaw.status, 0) << thaw.out << thaw.err;
    EXPECT_TRUE(Contains(thaw.trace, "Restore: " + session + "\nSession format version 102\n"));
    std::vector<std::string> lines;
    std::istringstream in(thaw.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 48u);
    std::vector<std::string> restored(lines.end() - 48, lines.end() - 24);
    EXPECT_EQ(restored, frozen) << "the screen as it was";

    std::vector<long> after = Counts(LastScreen(thaw.out));
    ASSERT_GT(after.size(), 10u) << thaw.out;
    // Together the two bounds rule out both a stopped and a restarted program. If the frozen
    // screen ended at 40, the new one must end at 46 or more and still begin at 40 or less, so the
    // two overlap without a gap.
    EXPECT_GT(after.back(), before.back() + 5) << "the count went on";
    EXPECT_LE(after.front(), before.back()) << "from where it was";
    // A scroll caught half done shows one line twice.
    int repeats = 0;
    // Neighbouring numbers must rise by exactly one, so a count lost or spoiled by the restore
    // shows up here; an equal pair is counted as a repeat instead.
    for (size_t i = 1; i < after.size(); i++) {
        repeats += after[i] == after[i - 1];
        if (after[i] != after[i - 1]) { EXPECT_EQ(after[i], after[i - 1] + 1); }
    }
    EXPECT_LE(repeats, 1);
}

TEST_F(SessionRunnerTest, DiskTravelsInTheSessionAndIsWrittenBackToItsFile) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    REQUIRE_TEST_DATA(original, "apple2/blank.dsk");
    std::string blank = dir.File("blank.dsk");
    // Works on a copy, since the runs write to the disk image and the test data must stay as it
    // is.
    WriteFileBytes(blank, ReadFileBytes(original));
    std::vector<uint8_t> untouched = ReadFileBytes(blank);

    RunResult freeze =
        Run({"--disk1", blank, "--run", "3", "--wait-text", "]", "--freeze", session});
    ASSERT_EQ(freeze.status, 0) << freeze.out << freeze.err;
    // The freezing run must leave the image file alone, so that the change seen later can be put
    // down to the run that restored the session.
    ASSERT_EQ(ReadFileBytes(blank), untouched);

    // No --disk1: the image comes from the session, and the list entry names the file.
    RunResult save = Run({"--unfreeze", session, "--type",
                          "10 PRINT \"FROM A SESSION\"\\rSAVE THAWED\\r", "--run", "2"});
    ASSERT_EQ(save.status, 0) << save.out << save.err;
    EXPECT_NE(ReadFileBytes(blank), untouched) << "written back at the end of the run";

    // Starts from the image file without the session, so the listing proves that the saved program
    // reached the disk file.
    RunResult load =
        Run({"--disk1", blank, "--run", "3", "--type", "LOAD THAWED\\r", "--run", "1", "--type",
             "LIST\\r", "--wait-text", "FROM A SESSION", "--run", "0.3", "--screen-text"});
    ASSERT_EQ(load.status, 0) << load.out << load.err;
    EXPECT_TRUE(Contains(load.out, "10  PRINT \"FROM A SESSION\"\n")) << load.out;
}

// tests/data/builtin-monitor.frz was frozen by the build before the cards chunk, with the
// built-in firmware, at the monitor after "300: A9 C1 20 ED FD 60" and "300G" printed an A; the
// registers and the cycle count are what that build's --regs printed right after the freeze.
TEST_F(SessionRunnerTest, SessionOfAnEarlierBuildRestores) {
    std::string old = std::string(TARVELIN_SOURCE_DIR) + "/tests/data/builtin-monitor.frz";
    RunResult thaw = Run({"--unfreeze", old, "--regs", "--peek", "300.305", "--screen-text"});
    ASSERT_EQ(thaw.status, 0) << thaw.out << thaw.err;
    EXPECT_TRUE(Contains(thaw.out, "PC=FD21 A=A0 X=00 Y=01 SP=F9 P=20 cycles=1559467\n"
                                   "0300- A9 C1 20 ED FD 60\n"))
        << thaw.out;
    std::vector<std::string> screen = LastScreen(thaw.out);
    auto typed = std::find(screen.begin(), screen.end(), "*300: A9 C1 20 ED FD 60");
    ASSERT_LE(typed + 4, screen.end()) << thaw.out;
    // The three lines below the typed bytes are the command that ran them, the A they printed (C1
    // is A with the high bit set) and the monitor's new prompt.
    EXPECT_EQ(std::vector<std::string>(typed + 1, typed + 4),
              std::vector<std::string>({"*300G", "A", "*"}));
}

// A session this build froze, restored by another runner and frozen again, is the same file,
// with the same memory and screen.
TEST_F(SessionRunnerTest, RestoredSessionFreezesToTheSameFile) {
    std::string again = dir.File("again.frz");
    // The reset stops the original firmware's search for a disk; the built-in one is at its
    // monitor already.
    RunResult freeze =
        Run({"--run", "1", "--reset", "--run", "0.5", "--type", "300: A9 C1 20 ED FD 60\\r300G\\r",
             "--run", "0.3", "--freeze", session, "--screen-text", "--peek", "0000.FFFF"});
    ASSERT_EQ(freeze.status, 0) << freeze.err;
    // No --run stands between --unfreeze and --freeze: any emulated time would change the
    // registers and cycle count, and the files would differ.
    RunResult thaw =
        Run({"--unfreeze", session, "--freeze", again, "--screen-text", "--peek", "0000.FFFF"});
    ASSERT_EQ(thaw.status, 0) << thaw.err;
    EXPECT_TRUE(ReadFileBytes(again) == ReadFileBytes(session));
    EXPECT_TRUE(thaw.out == freeze.out) << "the screen and the 64 KiB";
    EXPECT_TRUE(Contains(freeze.out, "300G\n")) << freeze.out;
}

TEST_F(SessionRunnerTest, FailuresEndTheRunWithStatusOne) {
    // --regs follows the failing action, so a missing "PC=" in the output shows that the run
    // stopped there.
    RunResult freeze = Run({"--freeze", dir.File("no/dir/state.frz"), "--regs"});
    EXPECT_EQ(freeze.status, 1);
    EXPECT_TRUE(Contains(freeze.trace, "freeze failed: " + dir.File("no/dir/state.frz") + "\n"));
    EXPECT_FALSE(Contains(freeze.out, "PC=")) << "the later actions do not run";

    RunResult thaw = Run({"--unfreeze", dir.File("absent.frz")});
    EXPECT_EQ(thaw.status, 1);
    EXPECT_TRUE(Contains(thaw.trace, "restore failed: " + dir.File("absent.frz") + "\n"));

    // The disk-ii renamed in the session's list of cards: a card this build does not have.
    ASSERT_EQ(Run({"--freeze", session}).status, 0);
    std::vector<uint8_t> bytes = ReadFileBytes(session);
    std::string name = "disk-ii";
    // Takes the last match, because the cards chunk comes after the memory contents, where the
    // same bytes could also occur. Changing the seventh letter keeps the name's length, so the
    // lengths and offsets in the file still hold.
    auto at = std::find_end(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    at[6] = 'X';
    // As the bytes are, the cards chunk's CRC tells the change.
    WriteFileBytes(session, bytes);
    RunResult damaged = Run({"--unfreeze", session, "--regs"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(Contains(damaged.err, "The session " + session +
                                          " cannot be restored: its chunk 3 (the cards) is "
                                          "damaged.\n"))
        << damaged.err;
    EXPECT_FALSE(Contains(damaged.out, "PC="));
    // With the CRCs computed anew the damage check passes, and the restore gets as far as looking
    // up the card's name.
    SealChunks(bytes);
    WriteFileBytes(session, bytes);
    RunResult refused = Run({"--unfreeze", session, "--regs"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "The session " + session +
                                          " cannot be restored: it has a card this program does "
                                          "not know, \"disk-iX\" in slot 6.\n"))
        << refused.err;
    EXPECT_FALSE(Contains(refused.err, "cannot open")) << refused.err;
    EXPECT_FALSE(Contains(refused.out, "PC=")) << "the later actions do not run";

    // Cut short: nothing is restored, and it says where.
    WriteFileBytes(session, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5000));
    // Byte 5000 lies in chunk 2 because the header chunk is short and the machine chunk, with its
    // RAM and ROM, is over 80,000 bytes long.
    RunResult cut = Run({"--unfreeze", session, "--regs"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(Contains(cut.err, "The session " + session +
                                      " cannot be restored: it is cut short at byte 5000, in "
                                      "chunk 2 (the machine state).\n"))
        << cut.err;
    EXPECT_FALSE(Contains(cut.out, "PC="));
}

// Adds a settings home in the temporary directory, which the base class has already built when
// home is initialised from it.
class SettingsRunnerTest : public SessionRunnerTest {
  protected:
    std::string File() const { return dir.File("VovuduviVozurIZ_settings"); }
    SettingsHome home{dir.path()};
};

TEST_F(SettingsRunnerTest, ReadAtStartAndWrittenAtTheEnd) {
    RunResult first = Run({"--settings", "--speed", "2000", "--run", "0.01"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Contains(first.trace, "Settings not loaded\n"));
    EXPECT_TRUE(Contains(first.trace, "Speed=2000\n"));
    std::vector<uint8_t> bytes = ReadFileBytes(File());
    // Asserted before the bytes are indexed, as a missing or short file would put the index out of
    // range. The speed is stored low byte first: 0xD0 + 0x07 * 256 = 208 + 1792 = 2000.
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[0], 0xD0);
    EXPECT_EQ(bytes[1], 0x07);

    // The stored speed paces the next run: one emulated second is 2 000 000 cycles.
    RunResult second = Run({"--settings", "--run", "1", "--regs"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(Contains(second.trace, "Settings not loaded"));
    EXPECT_TRUE(Contains(second.trace, "Speed=2000\n")) << second.err;
}

TEST_F(SettingsRunnerTest, WrittenAlsoWhenAnActionFailed) {
    // The speed is set before the restore fails, so the stored 3000 shows that the settings are
    // saved even when the run ends with status 1.
    RunResult run = Run({"--settings", "--speed", "3000", "--unfreeze", dir.File("absent.frz")});
    EXPECT_EQ(run.status, 1);
    std::vector<uint8_t> bytes = ReadFileBytes(File());
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 3000);
}

TEST_F(SettingsRunnerTest, WithoutTheOptionTheFileIsNeitherReadNorWritten) {
    RunResult run = Run({"--run", "0.01"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Contains(run.err, "CONFIG"));
    EXPECT_TRUE(ReadFileBytes(File()).empty());
}

TEST_F(SettingsRunnerTest, AFileThatCannotBeWrittenFailsTheRun) {
    // A regular file where a directory is needed makes the path impossible to create, whatever the
    // user's permissions.
    WriteFileBytes(dir.File("file"), {1});
    setenv("XDG_CONFIG_HOME", dir.File("file/missing").c_str(), 1);
    RunResult run = Run({"--settings", "--run", "0.01"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.trace, "Settings not saved\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, "The settings could not be saved in " + dir.File("file/missing")))
        << run.err;
}

TEST_F(SettingsRunnerTest, AFifoInPlaceOfTheFileFailsTheRunAndIsLeftAlone) {
    // mkfifo fails if the path exists, so anything there is removed first; the result is ignored
    // because there may be nothing to remove.
    std::remove(File().c_str());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the run has to notice
    // the file type to end at all.
    RunResult run = Run({"--settings", "--run", "0.01"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, "The settings file " + File() +
                                      " cannot be read (not a regular file: a FIFO)"))
        << run.err;
    struct stat st;
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // Still a FIFO: the run has neither deleted it nor put a regular file in its place when
    // saving.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SettingsRunnerTest, AMissingSettingsDirectoryIsCreatedAndTheSettingsSaved) {
    // Neither "new" nor the directory inside it exists yet, so saving has to create two levels.
    std::string settings = dir.File("new/tarvelin");
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    RunResult run = Run({"--settings", "--speed", "2000", "--run", "0.01"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> bytes = ReadFileBytes(settings + "/VovuduviVozurIZ_settings");
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 2000);
}

} // namespace
