// The runner as scripts see it: exit status, error lines on standard error, answers alone on
// standard output, and the periodic work giving the same files however it is done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/platform/files.h"
#include "test_support.h"

namespace {

// Without a newline find gives npos and substr returns the whole text, so an empty text gives an
// empty line; cases that expect no error compare with that.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// a comes by value and is the copy that grows, so the callers' lists stay as they are. Its
// elements go first, which puts options ahead of the actions a test adds.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A firmware of zeros and an empty character set: the machine runs, nothing is reported.
class RunnerStatusTest : public ::testing::Test {
  protected:
    // Runs before each test. notes.txt has 3000 bytes, which fits no disk image. noise.dsk has
    // 143360 bytes, the size of a 35-track DSK (35 * 4096), but pseudo-random content, which is
    // not that of a session.
    void SetUp() override {
        WriteFileBytes(dir.File("Apple2.rom"), std::vector<uint8_t>(20480, 0));
        WriteFileBytes(dir.File("character.rom"), std::vector<uint8_t>(2048, 0));
        WriteFileBytes(notes, std::vector<uint8_t>(3000, 'x'));
        std::vector<uint8_t> random(143360);
        // A fixed seed gives the same bytes in each run. The unsigned 32-bit product wraps round,
        // and bits 16 to 23 are taken because the low bits of such a generator repeat after short
        // periods.
        uint32_t seed = 12345;
        for (auto& byte : random)
            byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
        WriteFileBytes(noise, random);
        // The first 64 KiB of the same bytes, the size --memory-image asks for.
        random.resize(65536);
        WriteFileBytes(noise + ".bin", random);
    }
    // The trace lines go to a file: standard error holds the errors alone.
    RunResult Run(const std::vector<std::string>& args) {
        // The fixture's options come first. A test that gives its own --rom-dir or --trace relies
        // on the later value being the one used.
        return RunRunner(Join(
            {"--trace", dir.File("trace.txt"), "--rom-dir", dir.path(), "--unthrottled"}, args));
    }
    TempDir dir;
    std::string notes = dir.File("notes.txt"), noise = dir.File("noise.dsk");
    std::string missing = dir.File("missing.dsk");
};

TEST_F(RunnerStatusTest, ExitStatusAndFirstErrorLine) {
    // A second firmware directory, because its Apple2.rom of 100 bytes would fail the other cases
    // that use the fixture's.
    TempDir other;
    WriteFileBytes(other.File("Apple2.rom"), std::vector<uint8_t>(100, 0));
    // This directory is not created. It stands for a place without firmware in some cases and for
    // an output path that cannot be made in others.
    std::string absentDir = dir.File("none");
    // A WOZ header and nothing after it: no chunk (a CRC of 0 is not checked).
    std::string damagedWoz = dir.File("damaged.woz");
    WriteFileBytes(damagedWoz, {'W', 'O', 'Z', '2', 0xFF, 0x0A, 0x0D, 0x0A, 0, 0, 0, 0});
    // In this table status 2 goes with arguments that cannot be understood, 1 with a file that
    // cannot be read, written or used, and 0 with a finished run, which may still have reported
    // missing firmware. An empty err asks for an empty first line.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // the first line of standard error
    } cases[] = {
        {{"--run", "0.01"}, 0, ""},
        {{"--wait-cycles", "5000", "--peek", "0"}, 0, ""},
        {{"--bogus"}, 2, "tarvelin-run: unknown argument: '--bogus' (try --help)"},
        {{"--run"}, 2, "tarvelin-run: --run: missing value (try --help)"},
        {{"--wait-cycles", "x"}, 2, "tarvelin-run: --wait-cycles: not a number: 'x' (try --help)"},
        {{"--peek", "2000.1FFF"},
         2,
         "tarvelin-run: --peek: the range ends before it starts: '2000.1FFF' (try --help)"},
        {{"--peek", "2000."},
         2,
         "tarvelin-run: --peek: not a hexadecimal address: '' (try --help)"},
        {{"--disk1", missing, "--run", "0.01", "--regs"},
         1,
         "tarvelin-run: --disk1: cannot open '" + missing + "': No such file or directory"},
        {{"--disk2", dir.path()},
         1,
         "tarvelin-run: --disk2: cannot open '" + dir.path() + "': Is a directory"},
        {{"--disk1", notes},
         1,
         "tarvelin-run: --disk1: not a disk image, left out: '" + notes + "'"},
        {{"--disk1", damagedWoz},
         1,
         "tarvelin-run: --disk1: left out: '" + damagedWoz + "': damaged WOZ image: no INFO chunk"},
        {{"--hd1", notes},
         1,
         "tarvelin-run: --hd1: left out: '" + notes +
             "': 3000 bytes, not a ProDOS volume of 140 KiB or more in whole 512-byte blocks"},
        {{"--unfreeze", notes}, 1, "tarvelin-run: --unfreeze: not a frozen session: " + notes},
        {{"--unfreeze", noise}, 1, "tarvelin-run: --unfreeze: not a frozen session: " + noise},
        {{"--unfreeze", missing},
         1,
         "tarvelin-run: --unfreeze: cannot open '" + missing + "': No such file or directory"},
        {{"--freeze", absentDir + "/state.frz"},
         1,
         "tarvelin-run: The session could not be written to " + absentDir +
             "/state.frz (cannot create a temporary file: No such file or directory)."},
        {{"--record", absentDir + "/out.wav", "--run", "0.1"},
         1,
         "tarvelin-run: I can't write the tape file " + absentDir +
             "/out.wav (cannot create a temporary file: No such file or directory) !"},
        {{"--trace", absentDir + "/trace.txt"},
         1,
         "tarvelin-run: --trace: cannot write '" + absentDir +
             "/trace.txt': No such file or directory"},
        {{"--rom-dir", absentDir, "--run", "0.01"},
         0,
         "tarvelin-run: 'Apple2.rom' not found!"}, // built in
        {{"--rom-dir", absentDir, "--memory-image", noise + ".bin", "--run", "0.01"},
         0,
         "tarvelin-run: 'Apple2.rom' not found!"},
        {{"--rom-dir", other.path(), "--run", "0.01"},
         1,
         "tarvelin-run: '" + other.File("Apple2.rom") +
             "' has 100 bytes; the sizes accepted are 20480 (4096 bytes, then $C000-$FFFF), "
             "16384 ($C000-$FFFF) and 12288 ($D000-$FFFF). The built-in firmware is used "
             "instead."},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.args);
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(FirstLine(r.err), c.err) << r.err;
        if (c.status == 2) { EXPECT_EQ(r.out, ""); }
    }
}

TEST_F(RunnerStatusTest, MissingFirmwareNamesTheDirectorySearched) {
    std::string absentDir = dir.File("none");
    RunResult r = Run({"--rom-dir", absentDir, "--run", "0.01"});
    // Comparing the whole text also fixes the order of the three lines and rules out a fourth.
    EXPECT_EQ(r.err,
              "tarvelin-run: 'Apple2.rom' not found!\ntarvelin-run: Apple2.rom: not found in " +
                  absentDir + "\ntarvelin-run: 'character.rom' not found\n");
}

// Files that are no files of their kind: a FIFO never waited on, a size out of bounds never
// read; each is refused with its reason and fails the run.
TEST_F(RunnerStatusTest, FilesThatAreNotOfTheirKindFailTheRun) {
    std::string fifo = dir.File("fifo");
    // Opening a FIFO for reading normally waits for a writer and none comes here, so a runner that
    // simply opened it would hang instead of giving a status.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string sparse = dir.File("huge.dsk");
    WriteFileBytes(sparse, {});
    // 2 << 30 is 2147483648, the number in the expected message. It would overflow a 32-bit int,
    // hence int64_t.
    ASSERT_EQ(::truncate(sparse.c_str(), int64_t{2} << 30), 0); // sparse: nothing is stored
    // Builds a firmware directory with both files good, then swaps the one called name: for the
    // given bytes, or for a FIFO when bytes is null. So a case has one bad file and its message
    // can have no other cause.
    auto romDir = [](const std::string& name, const std::vector<uint8_t>* bytes) {
        auto other = std::make_shared<TempDir>();
        WriteFileBytes(other->File("Apple2.rom"), std::vector<uint8_t>(20480, 0));
        WriteFileBytes(other->File("character.rom"), std::vector<uint8_t>(2048, 0));
        // mkfifo fails when the name exists, so the good file goes first.
        std::remove(other->File(name).c_str());
        if (bytes)
            WriteFileBytes(other->File(name), *bytes);
        else
            EXPECT_EQ(::mkfifo(other->File(name).c_str(), 0600), 0);
        return other;
    };
    const std::vector<uint8_t> one(1, 0), twice(4096, 0);
    // roms is null for cases that use the fixture's firmware; err is a part of a line, without the
    // program's name, and so is searched for rather than compared.
    struct Case {
        const char* what;
        std::shared_ptr<TempDir> roms; // a firmware directory of its own
        std::vector<std::string> args;
        int status;
        std::string err; // in standard error
    } cases[] = {
        {"firmware FIFO",
         romDir("Apple2.rom", nullptr),
         {},
         1,
         "Apple2.rom' is not a firmware image (not a regular file: a FIFO)"},
        {"character FIFO",
         romDir("character.rom", nullptr),
         {},
         1,
         "character.rom' is not a character set (not a regular file: a FIFO)"},
        {"character of 1 byte",
         romDir("character.rom", &one),
         {},
         1,
         "character.rom' has 1 bytes; the size accepted is 2048"},
        {"character of 4096 bytes",
         romDir("character.rom", &twice),
         {},
         1,
         "character.rom' has 4096 bytes; the size accepted is 2048"},
        {"disk FIFO",
         nullptr,
         {"--disk1", fifo},
         1,
         "--disk1: cannot open '" + fifo + "': not a regular file: a FIFO"},
        {"disk of 2 GiB",
         nullptr,
         {"--disk1", sparse},
         1,
         "--disk1: not a disk image, left out: '" + sparse +
             "' (2147483648 bytes, more than 8388608 (too large for a Disk II: an image has at "
             "most 40 tracks: 163840 bytes as DSK, 232960 as NIB, 8388608 as WOZ))"},
        {"session FIFO",
         nullptr,
         {"--unfreeze", fifo},
         1,
         "--unfreeze: cannot open '" + fifo + "': not a regular file: a FIFO"},
        {"tape FIFO",
         nullptr,
         {"--tape", fifo},
         1,
         "--tape: cannot open '" + fifo + "': not a regular file: a FIFO"},
        {"memory image FIFO",
         nullptr,
         {"--memory-image", fifo},
         2,
         "--memory-image: not a readable 64 KiB file: '" + fifo + "' (not a regular file: a FIFO)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Placed before the case's own options and, through Run, after the fixture's --rom-dir,
        // which it replaces.
        if (c.roms) args.insert(args.begin(), {"--rom-dir", c.roms->path()});
        args.insert(args.end(), {"--run", "0.01"});
        RunResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
}

// Every output takes a regular file only: a FIFO (its reader there, so that a writer would not
// wait but write into it) or a device is refused at once, left as it was and never written.
TEST_F(RunnerStatusTest, OutputsThatAreNoRegularFileAreRefusedAtOnce) {
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open with no writer there, and makes the reads below return
    // when the FIFO is empty.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Target {
        std::string path;
        mode_t type;
        const char* reason;
    } targets[] = {
        {fifo, S_IFIFO, "not a regular file: a FIFO"},
        {CharacterDeviceIn(dir), S_IFCHR, "not a regular file: a character device"},
    };
    for (const char* option : {"--screenshot", "--record", "--trace", "--trace-exec", "--freeze"})
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(option) + " " + target.path);
            // (a hundred instructions: a trace that would fill the FIFO would wait on it)
            RunResult r = Run({option, target.path, "--step", "100"});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(target.reason), std::string::npos) << r.err;
            struct stat st;
            ASSERT_EQ(::lstat(target.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, target.type) << "still what it was";
            char byte;
            // read gives 0 when no writer has the FIFO open and -1 when one has but nothing was
            // written; 1 would mean that a byte had gone in. The device's runs check the FIFO as
            // well.
            EXPECT_LT(::read(reader, &byte, 1), 1) << "nothing went into the FIFO";
        }
    ::close(reader);
}

// A write that fails (files may not grow beyond 1024 bytes here) fails the run with the reason,
// and a file written whole keeps its old content.
TEST_F(RunnerStatusTest, AFailedWriteFailsTheRunAndAFileWrittenWholeStaysAsItWas) {
    std::string wav = dir.File("old.wav"), frz = dir.File("old.frz"), exec = dir.File("exec.txt"),
                trace = dir.File("own-trace.txt"), other = dir.File("other.wav");
    // Shorter than the 1024-byte limit and of one letter, so a new file cut off at the limit could
    // not equal it.
    const std::vector<uint8_t> old(500, 'o');
    // The two traces leave kept empty: the promise about old content is for files written whole.
    struct Case {
        std::vector<std::string> args; // each writes more than 1024 bytes into the file
        std::string kept;              // the file whose old content stays, if any
        std::string err;
    } cases[] = {
        {{"--record", wav, "--run", "1"},
         wav,
         "I can't write the tape file " + wav +
             " (cannot write the temporary file: File too large) !"},
        {{"--freeze", frz}, frz, "The session could not be written to " + frz},
        {{"--trace-exec", exec, "--step", "2000"},
         "",
         "--trace-exec: " + exec + ": File too large"},
        // The trace lines of a recording's start (the formats it chooses from).
        {{"--trace", trace, "--record", other, "--run", "0.1"},
         "",
         "--trace: cannot write '" + trace + "': File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        if (!c.kept.empty()) WriteFileBytes(c.kept, old);
        // Called directly rather than through Run, whose own --trace file would be under the same
        // limit and could fail the run for another reason.
        RunResult r = RunRunner(Join({"--rom-dir", dir.path(), "--unthrottled"}, c.args),
                                /*traced=*/false, /*fileBytes=*/1024);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (!c.kept.empty()) { EXPECT_EQ(ReadFileBytes(c.kept), old); }
        for (const std::string& name : DirectoryNames(dir.path()))
            EXPECT_EQ(name.find(".tarvelin-tmp."), std::string::npos) << "a temporary left";
    }
}

TEST_F(RunnerStatusTest, HelpAnywhereListsTheEnvironmentAndTheStatuses) {
    // The lists are given without the fixture's options. --bogus alone ends with status 2, so its
    // case here shows that --help wins over an unknown argument even when it comes later.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"--run", "1", "-h"}, {"--bogus", "--help"}, {"--type", "x", "--help"}}) {
        RunResult r = RunRunner(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(FirstLine(r.out), "usage: tarvelin-run [options] [actions]");
        for (const char* part : {"TARVELIN_ROM_DIR", "XDG_CONFIG_HOME", "--wait-cycles N",
                                 "--peek ADDR[.ADDR]", "--trace FILE", "\nexit status:\n"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
    // As the value of an option it is only a value.
    RunResult typed = Run({"--timeout", "0.1", "--type", "--help"});
    // Had --help been taken as an option here, the status would be 0 and the usage would be on
    // standard output.
    EXPECT_EQ(typed.status, 1) << "the firmware of zeros reads no key";
    EXPECT_EQ(typed.out, "");
}

TEST_F(RunnerStatusTest, VersionAnywhereAndUsageWithoutArguments) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"--run", "1", "--version"}}) {
        RunResult r = RunRunner(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // regex_match has to cover the whole output: one line, three numbers with dots, and its
        // newline. The numbers stay open, so a new version needs no change here.
        EXPECT_TRUE(std::regex_match(r.out, std::regex("tarvelin-run [0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << r.out;
    }
    // Nothing asked: the usage on standard error, and a usage error's status.
    RunResult bare = RunRunner({});
    // The usage begins as it does for --help, but it counts as an error: status 2 instead of 0,
    // and standard error.
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(FirstLine(bare.err), "usage: tarvelin-run [options] [actions]");
    EXPECT_NE(bare.err.find("--version"), std::string::npos);
}

TEST_F(RunnerStatusTest, PeekPrintsMonitorLinesAndWaitCyclesStopsAtTheCount) {
    // 0xEA is the 6502's NOP, one byte and two cycles. 10000 cycles are 5000 NOPs, 0x1388 bytes,
    // so from $0300 the program counter reaches $1688.
    std::vector<uint8_t> image(65536, 0xEA);
    // Twenty bytes from $9003 to $9016. The lines printed break at multiples of 8, so they hold 5,
    // 8 and 7 bytes.
    for (int i = 0; i < 20; i++)
        image[0x9003 + i] = static_cast<uint8_t>(i);
    image[0xC100] = 0x5A;
    WriteFileBytes(dir.File("nops.bin"), image);
    // Actions run in the order given. The count is of the machine's cycles and not of those since
    // the last action: at 10000 the second wait, for 500, is met already and the last line repeats
    // the first.
    RunResult r =
        Run({"--memory-image", dir.File("nops.bin"), "--pc", "300", "--wait-cycles", "10000",
             "--regs", "--peek", "9003.9016", "--peek", "C100", "--wait-cycles", "500", "--regs"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Slices of 2000 cycles: the count is reached at the end of the fifth.
    EXPECT_EQ(r.out, "PC=1688 A=00 X=00 Y=00 SP=FF P=20 cycles=10000\n"
                     "9003- 00 01 02 03 04\n"
                     "9008- 05 06 07 08 09 0A 0B 0C\n"
                     "9010- 0D 0E 0F 10 11 12 13\n"
                     "C100- 5A\n"
                     "PC=1688 A=00 X=00 Y=00 SP=FF P=20 cycles=10000\n");
}

// Text screen boots print only the 24 lines; the trace lines go to the file of --trace, else to
// TARVELIN_TRACE's (the test runner sets it).
TEST(RunnerOutput, DiskBootScreenTextHoldsOnlyTheScreen) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    REQUIRE_TEST_DATA(master, "apple2/dos33-master.dsk");
    TempDir dir;
    std::string disk = dir.File("master.dsk"), trace = dir.File("trace.txt");
    // The runner gets a copy, so nothing it writes to the disk can reach the test data.
    WriteFileBytes(disk, ReadFileBytes(master));
    // The wait ends when the text shows up; the 0.3 after it lets the boot go on before the screen
    // is printed.
    std::vector<std::string> args = {
        "--rom-dir",   TestDataDir() + "/apple2", "--unthrottled", "--disk1", disk,
        "--wait-text", "DOS VERSION 3.3",         "--run",         "0.3",     "--screen-text"};
    RunResult r = RunRunner(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The text screen has 24 lines of 40 columns. A trace or error line among them would make a
    // 25th.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("([^\n]{0,40}\n){24}"))) << r.out;
    EXPECT_NE(r.out.find("DOS VERSION 3.3"), std::string::npos) << r.out;
    EXPECT_NE(r.trace.find("DSK image recognised\n"), std::string::npos) << r.err;

    // The second run differs in --trace alone. Its file must hold what the first run's trace
    // caught, which also needs both runs to go the same way.
    RunResult toFile = RunRunner(Join({"--trace", trace}, args));
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, r.out);
    EXPECT_EQ(toFile.err, "");
    std::vector<uint8_t> traced = ReadFileBytes(trace);
    EXPECT_EQ(std::string(traced.begin(), traced.end()), r.trace);
    EXPECT_EQ(r.err, "") << "without --trace the lines go where TARVELIN_TRACE says";

    // false is the traced argument: with no --trace either, the lines have neither a file nor a
    // variable that names one.
    RunResult quiet = RunRunner(args, false);
    EXPECT_EQ(quiet.out, r.out);
    EXPECT_EQ(quiet.err, "") << "asked for nowhere, the trace lines go nowhere";
}

// An image file changed since the session was frozen: the image is restored write-protected
// with a notice, and the SAVE typed is refused by DOS rather than written over the file.
TEST(RunnerOutput, ASessionWhoseImageFileChangedNeverWritesIt) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    REQUIRE_TEST_DATA(original, "apple2/blank.dsk");
    TempDir dir;
    std::string disk = dir.File("blank.dsk"), session = dir.File("state.frz");
    WriteFileBytes(disk, ReadFileBytes(original));
    std::vector<std::string> start = {"--rom-dir", TestDataDir() + "/apple2", "--unthrottled",
                                      "--trace", dir.File("trace.txt")};
    RunResult freeze = RunRunner(Join(start, {"--disk1", disk, "--run", "3", "--freeze", session}));
    ASSERT_EQ(freeze.status, 0) << freeze.err;
    // 100 bytes of text: neither the size nor the content of the image in the session.
    WriteFileBytes(disk, std::vector<uint8_t>(100, 'x'));
    RunResult save =
        RunRunner(Join(start, {"--unfreeze", session, "--type", "SAVE LOST\\r", "--run", "2"}));
    // The changed file is a notice, not a failure, so the status stays 0. Comparing the whole text
    // shows also that the refused SAVE adds no line.
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.err, "tarvelin-run: The disk image " + disk +
                            " is not the file the session was frozen with: its image is restored "
                            "write-protected, and nothing is written to the file until it is "
                            "loaded again.\n");
    EXPECT_EQ(ReadFileBytes(disk), std::vector<uint8_t>(100, 'x'));
    EXPECT_FALSE(platform::PathExists(disk + ".recovered"));
}

// The refresh and the flash done on the processor thread give the bytes of a run held for them.
TEST(RunnerOutput, PeriodicWorkGivesTheFilesOfARunHeldForIt) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    TempDir dir;
    // Both runs get the same arguments but for extra and for the name that begins their files, so
    // a difference in a file comes from extra.
    auto run = [&](const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--rom-dir",     TestDataDir() + "/apple2",
                                         "--unthrottled", "--no-turbo",
                                         "--record",      dir.File(name + ".wav")};
        // The actions depend on their order. CHR$(7) sounds the speaker, so the recording is not
        // silent; the 0.3 between the first two screenshots lets the flashing text change; the
        // last screenshot shows a hires line.
        args = Join(Join(args, extra),
                    {"--run",
                     "1",
                     "--reset",
                     "--run",
                     "0.5",
                     "--type",
                     "HOME:PRINT CHR$(7);:FLASH:PRINT \"BLINK\":INVERSE:PRINT \"STILL\"\\r",
                     "--run",
                     "0.35",
                     "--screenshot",
                     dir.File(name + "-text.png"),
                     "--run",
                     "0.3",
                     "--screenshot",
                     dir.File(name + "-flash.png"),
                     "--type",
                     "NORMAL:HGR:HCOLOR=3:HPLOT 0,0 TO 279,159\\r",
                     "--run",
                     "0.43",
                     "--screenshot",
                     dir.File(name + "-hgr.png"),
                     "--screen-text"});
        RunResult r = RunRunner(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    std::string unheld = run("unheld", {}), held = run("held", {"--hold-every-refresh"});
    EXPECT_EQ(unheld, held);
    for (const char* file : {"-text.png", "-flash.png", "-hgr.png", ".wav"}) {
        std::vector<uint8_t> a = ReadFileBytes(dir.File(std::string("unheld") + file));
        // Two empty files would be equal and prove nothing, so the first must hold something.
        ASSERT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, ReadFileBytes(dir.File(std::string("held") + file))) << file;
    }
    // The two flash screenshots are in different phases of the blink.
    EXPECT_NE(ReadFileBytes(dir.File("unheld-text.png")),
              ReadFileBytes(dir.File("unheld-flash.png")));
}

} // namespace
