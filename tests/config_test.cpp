/*
 * Checks how the settings reach the disk and come back, and how a slots file is turned into a slot
 * layout. Most tests write exact bytes to a settings file in a temporary directory, load or save
 * through the machine, and compare the values or the bytes left behind. LoadConfig answers 0 for
 * loaded, 1 for no file and 2 for a refused file; SaveConfig answers 0 or 1. Failures are told
 * through stdout lines and alerts, so the tests capture both.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/config/config.h"
#include "core/machine/cpu.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/safe_file.h"
#include "core/sound/speaker.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"
#include <sys/stat.h>

#include "core/config/slots_file.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Numbers are stored low byte first. E8 03 00 00 is the speed 1000, the next byte is CMOS, and 04
// 00 00 00 is DisplayModel. Bytes 15 to 18, 00 00 80 43, are the float 256.0 (0x43800000) of
// JoyMaximum.
const Bytes kDefaultBytes = {0xE8, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80, 0x43, 0x01, 0x00};

// The values of a fresh machine.
void SetDefaults(Machine& m) {
    // SetSpeed also sets the slice length to two cycles per unit of speed, here 2000, so tests go
    // through it and do not store Speed directly.
    SetSpeed(m, 1000);
    m.cpu.CMOS.store(0);
    m.video.DisplayModel.store(4);
    m.speaker.filterStrength.store(1);
    m.diskSettings.turbo.store(1);
    m.game.JoyControl.store(0);
    m.game.JoyMaximum.store(256.0f);
    m.speaker.audible.store(1);
    m.tape.OutTape.store(0);
}

// Points the settings directory at a temporary one for each test. The order of the members
// matters: home is built from dir.path(), so dir must be declared first, and it is destroyed last.
class ConfigTest : public MachineTest {
  protected:
    std::string File() const { return dir.File("VovuduviVozurIZ_settings"); }

    TempDir dir;
    SettingsHome home{dir.path()};
};

TEST_F(ConfigTest, FileLivesInTheUserSettingsDirectory) {
    EXPECT_EQ(ConfigPath(), File());
}

TEST_F(ConfigTest, FirstStartKeepsTheDefaults) {
    testing::internal::CaptureStdout();
    // No file has been written yet, which gives 1 and a line on stdout but leaves the machine's
    // values alone.
    EXPECT_EQ(LoadConfig(m), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Settings not loaded\n");
    EXPECT_EQ(m.clock.Speed.load(), 1000);
    EXPECT_EQ(m.video.DisplayModel.load(), CompositeModel) << "new users start in composite";
    EXPECT_EQ(m.game.JoyMaximum.load(), 256.0f);
}

TEST_F(ConfigTest, DefaultsAreSavedAsTheTwentyOneKnownBytes) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveConfig(m), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Speed=1000\n");
    EXPECT_EQ(ReadFileBytes(File()), kDefaultBytes);
}

// Each value set here differs from its default, so a field left out of the save or the load shows
// up as the default after SetDefaults.
TEST_F(ConfigTest, SaveThenLoadReproducesEveryValue) {
    SetSpeed(m, 2500);
    m.cpu.CMOS.store(1);
    m.video.DisplayModel.store(2);
    m.speaker.filterStrength.store(3);
    m.diskSettings.turbo.store(0);
    m.game.JoyControl.store(1);
    m.game.JoyMaximum.store(-12.5f);
    m.speaker.audible.store(0);
    m.tape.OutTape.store(1);
    testing::internal::CaptureStdout();
    SaveConfig(m);
    Bytes written = ReadFileBytes(File());
    SetDefaults(m);
    EXPECT_EQ(LoadConfig(m), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.clock.Speed.load(), 2500);
    // The slice length has to follow the loaded speed: 2 * 2500 = 5000.
    EXPECT_EQ(m.clock.CyclesPerSlice.load(), 5000);
    EXPECT_EQ(m.cpu.CMOS.load(), 1);
    EXPECT_EQ(m.video.DisplayModel.load(), 2);
    EXPECT_EQ(m.speaker.filterStrength.load(), 3);
    EXPECT_EQ(m.diskSettings.turbo.load(), 0);
    EXPECT_EQ(m.game.JoyControl.load(), 1);
    EXPECT_EQ(m.game.JoyMaximum.load(), -12.5f);
    EXPECT_EQ(m.speaker.audible.load(), 0);
    EXPECT_EQ(m.tape.OutTape.load(), 1);
    testing::internal::CaptureStdout();
    SaveConfig(m);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFileBytes(File()), written) << "byte for byte";
}

// Bytes after the 21 known ones must survive a save that changes the values before them.
TEST_F(ConfigTest, LongerFileKeepsItsTail) {
    Bytes stored = kDefaultBytes;
    stored[0] = 0x10; // 16 kHz
    stored[1] = 0x00;
    stored.insert(stored.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    WriteFileBytes(File(), stored);
    EXPECT_EQ(LoadConfig(m), 0);
    EXPECT_EQ(m.clock.Speed.load(), 16);
    SetSpeed(m, 3000);
    testing::internal::CaptureStdout();
    SaveConfig(m);
    testing::internal::GetCapturedStdout();
    Bytes expected = kDefaultBytes;
    // 3000 is 0x0BB8, stored as B8 0B.
    expected[0] = 0xB8;
    expected[1] = 0x0B;
    expected.insert(expected.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(ReadFileBytes(File()), expected);
}

TEST_F(ConfigTest, ShortFileFillsOnlyTheBytesItHolds) {
    // Speed 500, CMOS 1, then the first byte of DisplayModel (2): its other bytes stay from the
    // current value 4 = 04 00 00 00, so the model becomes 02 00 00 00.
    WriteFileBytes(File(), {0xF4, 0x01, 0x00, 0x00, 0x01, 0x02});
    // Four different bytes show which one was replaced. In memory the value is 44 33 22 11; the
    // file's last byte, 02, takes the place of 44 and gives 0x11223302.
    m.video.DisplayModel.store(0x11223344);
    EXPECT_EQ(LoadConfig(m), 0);
    EXPECT_EQ(m.clock.Speed.load(), 500);
    EXPECT_EQ(m.cpu.CMOS.load(), 1);
    EXPECT_EQ(m.video.DisplayModel.load(), 0x11223302);
    EXPECT_EQ(m.speaker.filterStrength.load(), 1) << "past the end: unchanged";
}

TEST_F(ConfigTest, SpeedOutsideTheSliderRangeLoadsAsOneMegahertz) {
    struct Case {
        Bytes speed;
        int32_t loaded;
    };
    // The range is 1 to 8000 with both ends kept: 0x1F40 is 8000 and stays, 0x1F41 is 8001 and
    // becomes 1000. The speed is signed, so FF FF FF FF is -1 and 00 00 00 80 is the lowest 32-bit
    // number; both become 1000.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 1000}, {{0xFF, 0xFF, 0xFF, 0xFF}, 1000},
        {{0x41, 0x1F, 0x00, 0x00}, 1000}, {{0x40, 0x1F, 0x00, 0x00}, 8000},
        {{0x01, 0x00, 0x00, 0x00}, 1},    {{0x00, 0x00, 0x00, 0x80}, 1000},
    };
    for (const Case& c : cases) {
        Bytes stored = kDefaultBytes;
        std::copy(c.speed.begin(), c.speed.end(), stored.begin());
        WriteFileBytes(File(), stored);
        // 77 is no expected result, so a load that left the speed untouched would fail.
        SetSpeed(m, 77);
        LoadConfig(m);
        EXPECT_EQ(m.clock.Speed.load(), c.loaded);
        EXPECT_EQ(m.clock.CyclesPerSlice.load(), 2 * c.loaded);
    }
}

TEST_F(ConfigTest, AMissingSettingsDirectoryIsCreatedPrivate) {
    // Neither "missing" nor "dir" exists, so the save has to make both levels.
    std::string settings = dir.File("missing/dir");
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveConfig(m), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFileBytes(settings + "/VovuduviVozurIZ_settings"), kDefaultBytes);
    struct stat st;
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner has full access, the
    // others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ConfigTest, ASettingsDirectoryThatCannotBeMadeIsReported) {
    // A regular file stands where a parent directory is needed, so creating "file/dir" below it
    // must fail.
    WriteFileBytes(dir.File("file"), {1});
    setenv("XDG_CONFIG_HOME", dir.File("file/dir").c_str(), 1);
    std::vector<std::string> alerts = RecordAlerts([&] {
        testing::internal::CaptureStdout();
        EXPECT_EQ(SaveConfig(m), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Settings not saved\n");
    });
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(dir.File("file") + ": Not a directory"), std::string::npos)
        << alerts[0];
}

// A settings file that is not one: refused with the reason at once, the settings kept, and the
// file left as it is by the save at the end.
TEST_F(ConfigTest, ASettingsFileThatIsNotOneIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a load
    // that did not check first could hang. The link is judged by its target, and 2 << 20 bytes is
    // twice the limit.
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "not a regular file: a FIFO"},
        {"a link to /dev/zero",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
         "not a regular file: a character device"},
        {"a file of 2 MiB",
         [](const std::string& path) { WriteFileBytes(path, Bytes(2 << 20, 0x10)); },
         "2097152 bytes, more than 1048576"},
    };
    for (const Case& c : cases) {
        // mkfifo and symlink fail when the name exists, so the last case's entry goes first. For
        // the link this removes the link, not /dev/zero.
        std::remove(File().c_str());
        c.make(File());
        SetSpeed(m, 3000);
        std::vector<std::string> alerts = RecordAlerts([&] {
            testing::internal::CaptureStdout();
            EXPECT_EQ(LoadConfig(m), 2);
            EXPECT_EQ(SaveConfig(m), 1);
            testing::internal::GetCapturedStdout();
        });
        EXPECT_EQ(m.clock.Speed.load(), 3000) << c.what;
        // One alert comes from the load and one from the save, which refuses the same file for the
        // same reason.
        ASSERT_EQ(alerts.size(), 2u) << c.what;
        EXPECT_EQ(alerts[0], "The settings file " + File() + " cannot be read (" + c.reason +
                                 "); the settings keep their values.")
            << c.what;
        EXPECT_NE(alerts[1].find(c.reason), std::string::npos) << c.what << ": " << alerts[1];
    }
}

TEST_F(ConfigTest, AFailedReplacementLeavesTheOldFile) {
    Bytes stored = kDefaultBytes;
    stored.insert(stored.end(), {0xDE, 0xAD});
    WriteFileBytes(File(), stored);
    SetSpeed(m, 3000);
    // Stands in for the rename that puts the new file in place, and fails as a disk error would.
    platform::ReplaceRename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveConfig(m), 1);
    std::string out = testing::internal::GetCapturedStdout();
    // The hook is global; left as it was, every later save in this process would fail.
    platform::ReplaceRename = ::rename;
    EXPECT_EQ(out, "Settings not saved\n");
    EXPECT_EQ(ReadFileBytes(File()), stored);
}

// The slots file is read only when it is a regular file of at most 64 KiB; anything else is said
// and leaves the default layout.
TEST_F(ConfigTest, ASlotsFileThatIsNotOneGivesTheDefaultLayout) {
    const SlotLayout defaults = DefaultSlotLayout();
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* problem; // empty: none
    };
    // A missing file is no problem and gives the defaults silently. The last case is one byte over
    // the limit of 65536.
    const Case cases[] = {
        {"no file", [](const std::string&) {}, ""},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         ": not a regular file: a FIFO"},
        {"a file of 64 KiB and 1 byte",
         [](const std::string& path) { WriteFileBytes(path, Bytes(65537, '#')); },
         ": 65537 bytes, more than 65536"},
    };
    for (const Case& c : cases) {
        std::string path = dir.File("slots");
        std::remove(path.c_str());
        c.make(path);
        std::vector<std::string> problems;
        EXPECT_EQ(LoadSlotLayout(path, &problems), defaults) << c.what;
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_EQ(problems[0], path + c.problem);
        } else {
            EXPECT_TRUE(problems.empty()) << c.what;
        }
    }
}

} // namespace
