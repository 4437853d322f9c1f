// Write-backs while the image stays in the drive: after the motor has stopped for half a second
// of emulated time, and on Reset; encoded and written by the disk writer thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../disk_fixtures.h"
#include "cards/disk_ii/disk.h"
#include "core/machine/bus.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/safe_file.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "disk_controller.h"

namespace {

using Bytes = std::vector<uint8_t>;

ino_t Inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class DiskFlushTest : public DiskTest {
  protected:
    void SetUp() override {
        DiskTest::SetUp();
        SetSpeed(m, 1000);
    }
    // The write-backs land before the temporary directory goes.
    void TearDown() override { WaitForDiskWrites(m); }
    // Loads the file into the drive as its one-entry list.
    void PutList(SDrive& drive, const std::string& path) {
        Traced([&] {
            drive.LoadPlaylist(m, {path});
            return 0;
        });
        ASSERT_TRUE(drive.HasDisk());
    }
    // Writes nibbles through the controller on the drive (selected first), the motor on, then
    // turns the motor off: what a DOS save does.
    void WriteNibbles(uint8_t select, int count) {
        IORdDisk(m, Disk6(m), select);
        IORdDisk(m, Disk6(m), 0xE9);
        IORdDisk(m, Disk6(m), 0xEF);
        for (int i = 0; i < count; i++) {
            IOWrDisk(m, Disk6(m), 0xED, static_cast<uint8_t>(0x96 + (i & 0x3F)));
            IORdDisk(m, Disk6(m), 0xEC);
            m.clock.EmulatedCycles += 32; // a nibble every 32 cycles
        }
        IORdDisk(m, Disk6(m), 0xEE);
        IORdDisk(m, Disk6(m), 0xE8);
    }
    // The processor's slice boundaries up to `ms` of emulated time later.
    void RunSlices(int ms) {
        for (int t = 0; t < ms; t += 2) {
            m.clock.EmulatedCycles += 2 * m.clock.Speed;
            Traced([&] {
                FlushStoppedDrives(m, Disk6(m));
                return 0;
            });
        }
        Traced([&] {
            WaitForDiskWrites(m);
            return 0;
        });
    }
};

TEST_F(DiskFlushTest, MotorOffFlushWritesWhatACloseWouldWrite) {
    const Bytes original = PatternDsk(35, 1);
    std::string flushed = Make(original, "flushed.dsk"), closed = Make(original, "closed.dsk");
    PutList(Disk6(m).Drive1, flushed);
    PutList(Disk6(m).Drive2, closed);
    WriteNibbles(0xEA, 3000);
    WriteNibbles(0xEB, 3000);
    ASSERT_EQ(Traced([&] { return Disk6(m).Drive2.FreePlaylist(m); }), 0);
    const Bytes expected = ReadFileBytes(closed);
    ASSERT_NE(expected, original);

    RunSlices(496);
    EXPECT_EQ(ReadFileBytes(flushed), original) << "not before half a second";
    RunSlices(6);
    EXPECT_EQ(ReadFileBytes(flushed), expected);
    EXPECT_NE(trace.find("Disk image written back: " + flushed), std::string::npos) << trace;
    EXPECT_TRUE(Disk6(m).Drive1.HasDisk()) << "the image stays in the drive";

    ino_t inode = Inode(flushed);
    RunSlices(2000);
    EXPECT_EQ(Inode(flushed), inode) << "nothing changed since the flush, nothing written";
    ASSERT_EQ(Traced([&] { return Disk6(m).Drive1.FreePlaylist(m); }), 0);
    EXPECT_EQ(Inode(flushed), inode) << "nor at the end";
    EXPECT_EQ(ReadFileBytes(flushed), expected);
}

TEST_F(DiskFlushTest, NoFlushWhileTheMotorTurnsOrWritesGoOn) {
    const Bytes original = PatternDsk(35, 1);
    std::string path = Make(original, "disk.dsk");
    PutList(Disk6(m).Drive1, path);
    WriteNibbles(0xEA, 100);
    IORdDisk(m, Disk6(m), 0xE9); // the motor turns again, reading
    RunSlices(2000);
    EXPECT_EQ(ReadFileBytes(path), original);
    for (int i = 0; i < 10; i++) { // a nibble written every 400 ms, the motor off between
        RunSlices(400);
        IORdDisk(m, Disk6(m), 0xE9);
        IORdDisk(m, Disk6(m), 0xEF);
        IOWrDisk(m, Disk6(m), 0xED, 0xAA);
        IORdDisk(m, Disk6(m), 0xEC);
        m.clock.EmulatedCycles += 32;
        IORdDisk(m, Disk6(m), 0xEE);
        IORdDisk(m, Disk6(m), 0xE8);
    }
    EXPECT_EQ(ReadFileBytes(path), original);
    RunSlices(502);
    EXPECT_NE(ReadFileBytes(path), original);
}

TEST_F(DiskFlushTest, ResetWritesChangedImagesBack) {
    const Bytes original = PatternDsk(35, 1);
    std::string path = Make(original, "disk.dsk");
    PutList(Disk6(m).Drive1, path);
    ResetMachineForTest(m);
    Traced([&] {
        ResetMachine(m);
        WaitForDiskWrites(m);
        return 0;
    });
    EXPECT_EQ(ReadFileBytes(path), original) << "unchanged: nothing written";
    WriteNibbles(0xEA, 500);
    Traced([&] {
        ResetMachine(m);
        WaitForDiskWrites(m);
        return 0;
    });
    EXPECT_NE(ReadFileBytes(path), original) << trace;
    EXPECT_TRUE(Disk6(m).Drive1.HasDisk());
}

TEST_F(DiskFlushTest, AFailedFlushIsCountedAndTheCloseTriesAgain) {
    const Bytes original = PatternDsk(35, 1);
    std::string path = Make(original, "disk.dsk");
    PutList(Disk6(m).Drive1, path);
    WriteNibbles(0xEA, 500);
    platform::ReplaceRename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    static std::vector<std::string> alerts;
    static std::thread::id alertThread;
    alerts.clear();
    platform::SetAlertHandler([](const std::string&, const std::string& text, const std::string&) {
        alerts.push_back(text);
        alertThread = std::this_thread::get_id();
    });
    RunSlices(502); // ends with a wait for the writes on this thread
    platform::ReplaceRename = ::rename;
    platform::SetAlertHandler(nullptr);
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_NE(trace.find("Disk image not written back: " + path), std::string::npos) << trace;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(path), std::string::npos) << alerts[0];
    EXPECT_EQ(alertThread, std::this_thread::get_id()) << "never on the disk writer thread";
    EXPECT_EQ(Traced([&] { return StopMachine(m); }), 1) << "the failure fails the end";
    EXPECT_NE(ReadFileBytes(path), original) << "written by the close";
}

TEST_F(DiskFlushTest, TheProcessorThreadFlushesOnceItsProgramStopsTheMotor) {
    const Bytes original = PatternDsk(35, 1);
    std::string path = Make(original, "disk.dsk");
    ResetMachineForTest(m);
    InitDisk(Disk6(m)); // the controller back in slot 6
    PutList(Disk6(m).Drive1, path);
    // 256 nibbles loaded for writing with the motor on, the motor off, then a loop.
    const uint8_t program[] = {
        0xAD, 0xEA, 0xC0, // LDA $C0EA  drive 1
        0xAD, 0xE9, 0xC0, // LDA $C0E9  motor on
        0xAD, 0xEF, 0xC0, // LDA $C0EF  write mode
        0xA2, 0x00,       // LDX #0
        0xA9, 0x96,       // LDA #$96
        0x8D, 0xED, 0xC0, // STA $C0ED  latch
        0xAD, 0xEC, 0xC0, // LDA $C0EC  store it
        0xCA,             // DEX
        0xD0, 0xF5,       // BNE the LDA #$96
        0xAD, 0xEE, 0xC0, // LDA $C0EE  read mode
        0xAD, 0xE8, 0xC0, // LDA $C0E8  motor off
        0x4C, 0x1C, 0x02, // JMP *
    };
    std::memcpy(m.memory.ram + 0x200, program, sizeof program);
    platform::SetTraceSink([](const char*) {});
    StartProcessorForTest(m, 0x200);
    for (int i = 0; i < 5000 && ReadFileBytes(path) == original; i++)
        platform::snooze(1000);
    StopProcessorForTest(m);
    WaitForDiskWrites(m);
    platform::SetTraceSink(nullptr);
    EXPECT_NE(ReadFileBytes(path), original) << "written back while the program ran";
    // The bit cells written: the 256 loads come 15 cycles apart (LDA #, STA, LDA, DEX, BNE),
    // a cell every 4 cycles.
    EXPECT_NEAR(Disk6(m).Drive1.NibbleWrites, 256 * 15 / 4, 2);
    EXPECT_EQ(Disk6(m).Drive1.FlushedWrites, Disk6(m).Drive1.NibbleWrites);
    EXPECT_GE(m.clock.EmulatedCycles.load(), 500 * m.clock.Speed.load())
        << "not before half a second";
}

} // namespace
