#include <gtest/gtest.h>

#include <cstring>

#include "cards/disk_ii/disk.h"
#include "core/machine/bus.h"
#include "core/machine/processor_thread.h"
#include "disk_fixtures.h"

namespace {

class DiskControllerTest : public DiskTest {
  protected:
    // A loaded drive with small tracks whose nibbles tell track and position apart.
    void GiveImage(SDrive& drive, int tracks, int length) {
        drive.TrackCount = tracks;
        drive.TrackLength = length;
        drive.ImageKind = NibImage;
        drive.Nibbles.reset(new uint8_t[tracks * length]);
        for (int i = 0; i < tracks * length; i++)
            drive.Nibbles[i] = static_cast<uint8_t>(0x80 | (i / length) << 2 | (i % length));
        drive.Protect = 0;
    }
    uint8_t Read(int n) { return Busr(m, static_cast<uint16_t>(0xC0E0 + n)); }
    void Write(int n, uint8_t value) { Busw(m, static_cast<uint16_t>(0xC0E0 + n), value); }
    void PhaseOn(int k) { Read(2 * k + 1); }
};

// Phase sequences as "+k" (phase k on) and "-k" (phase k off), from a head at `start` with
// every phase off, and where the head ends.
struct StepperCase {
    const char* what;
    int tracks;
    int start;
    const char* steps;
    int end;
};

const StepperCase StepperCases[] = {
    {"one phase at a time inward", 35, 0, "+1 -1 +2 -2 +3 -3 +0 -0", 4},
    {"one phase at a time outward", 35, 4, "+3 -3 +2 -2 +1 -1 +0 -0", 0},
    {"overlapping phases, as DOS seeks", 35, 0, "+0 +1 -0 +2 -1 +3 -2", 3},
    {"next phase on before the last goes off", 35, 6, "+2 +1 -2 +0 -1", 4},
    {"opposite phase does not move", 35, 10, "+0", 10},
    {"opposite phase, then the outward one (ProDOS's seek)", 35, 10, "+0 -0 +1", 9},
    {"opposite phase still on, then the outward one", 35, 10, "+0 +1", 9},
    {"both neighbours on hold the head", 35, 10, "+2 +1 +3 -2", 10},
    {"phase under the head on holds it", 35, 10, "+2 +3", 10},
    {"held between two, released by the off", 35, 10, "+2 +3 -2", 11},
    {"three phases on: the middle one holds", 35, 10, "+2 +1 +3", 10},
    {"no move outward at half-track 0", 35, 0, "+3", 0},
    {"no move inward at the last track", 35, 68, "+1", 68},
    {"no image: outward only", 0, 3, "+2 -2 +1 -1 +0 -0 +3", 0},
    {"no image: no move inward", 0, 0, "+1", 0},
    {"a phase off alone moves nothing", 35, 5, "-0 -1 -2 -3", 5},
};

TEST_F(DiskControllerTest, StepperPullsTowardTheEnergisedNeighbour) {
    for (const StepperCase& c : StepperCases) {
        m.disk.Drive1.Init(1);
        if (c.tracks) GiveImage(m.disk.Drive1, c.tracks, 8);
        m.disk.Drive1.HalfTrack = c.start;
        for (const char* p = c.steps; *p; p++) {
            if (*p == '+' || *p == '-') Read(2 * (p[1] - '0') + (*p == '+'));
        }
        EXPECT_EQ(m.disk.Drive1.HalfTrack, c.end) << c.what;
    }
}

TEST_F(DiskControllerTest, StepperKeepsLastPhaseAndFlagsEveryChange) {
    GiveImage(m.disk.Drive1, 35, 8);
    m.disk.Drive1.HeadMoved = 0;
    PhaseOn(3); // outward at 0: no move
    EXPECT_EQ(m.disk.Drive1.HalfTrack, 0);
    EXPECT_EQ(m.disk.Drive1.HeadMoved, 1);
    EXPECT_EQ(m.disk.Drive1.LastPhase, 3);
    EXPECT_EQ(m.disk.Drive1.Phase[3], 1);
    m.disk.Drive1.HeadMoved = 0;
    Read(6); // phase 3 off
    EXPECT_EQ(m.disk.Drive1.Phase[3], 0);
    EXPECT_EQ(m.disk.Drive1.LastPhase, 3) << "only a phase on is remembered";
    EXPECT_EQ(m.disk.Drive1.HeadMoved, 1);
    // The remembered phase decides nothing: from half-track 10, phase 1 pulls outward
    // whatever was on last.
    m.disk.Drive1.HalfTrack = 10;
    m.disk.Drive1.LastPhase = 0;
    PhaseOn(1);
    EXPECT_EQ(m.disk.Drive1.HalfTrack, 9);
}

TEST_F(DiskControllerTest, MotorAndDriveSelect) {
    EXPECT_EQ(Read(9), 0);
    EXPECT_EQ(m.disk.Drive1.MotorOn, 1);
    EXPECT_EQ(m.disk.Drive1.MotorChanged, 1);
    m.disk.Drive1.MotorChanged = 0;
    Write(9, 0); // the same state again still flags a change
    EXPECT_EQ(m.disk.Drive1.MotorChanged, 1);
    Read(11);
    EXPECT_EQ(m.disk.pdDrive, &m.disk.Drive2);
    EXPECT_EQ(m.disk.SelDrive, 1);
    EXPECT_EQ(m.disk.Drive1.MotorOn, 1) << "the other drive keeps running";
    Read(8);
    EXPECT_EQ(m.disk.Drive2.MotorOn, 0);
    Write(10, 0);
    EXPECT_EQ(m.disk.pdDrive, &m.disk.Drive1);
    EXPECT_EQ(m.disk.SelDrive, 0);
    Read(8);
    EXPECT_EQ(m.disk.Drive1.MotorOn, 0);
}

TEST_F(DiskControllerTest, EmptyDrive) {
    EXPECT_EQ(Read(14), 0x80) << "a drive that never held an image is protected";
    EXPECT_EQ(Read(12), 0);
    Read(15);
    Write(13, 0x96);
    EXPECT_EQ(Read(12), 0);
    EXPECT_EQ(m.disk.Drive1.Position, 0);
}

TEST_F(DiskControllerTest, ReadingAWholeTrackComesBackToTheStart) {
    GiveImage(m.disk.Drive1, 35, 8);
    m.disk.Drive1.HalfTrack = 5; // half tracks 4 and 5 both read track 2
    m.disk.Drive1.Position = 3;
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(Read(12), 0x80 | 2 << 2 | ((3 + i) % 8)) << "nibble " << i;
    EXPECT_EQ(m.disk.Drive1.Position, 3);
    EXPECT_EQ(Read(14), 0x00) << "a loaded image is writable";
}

TEST_F(DiskControllerTest, WriteModeStoresTheLatch) {
    GiveImage(m.disk.Drive1, 35, 8);
    Read(15);
    Write(13, 0xD5);
    Read(12);
    EXPECT_EQ(m.disk.Drive1.Nibbles[0], 0xD5);
    EXPECT_EQ(m.disk.Drive1.Modified, 1);
    Read(13); // a read of $C0ED in write mode clears the latch
    Read(12);
    EXPECT_EQ(m.disk.Drive1.Nibbles[1], 0x00);
    EXPECT_EQ(m.disk.Drive1.Position, 2);
    m.disk.Drive1.Protect = 1;
    Write(13, 0xAA);
    Read(12);
    EXPECT_EQ(m.disk.Drive1.Nibbles[2], 0x80 | 2);
    EXPECT_EQ(m.disk.Drive1.Position, 2) << "a protected drive stores nothing";
    Read(14);
    Write(13, 0x12); // in read mode the latch is not loaded
    EXPECT_EQ(m.disk.Drive1.Latch, 0xAA);
}

TEST_F(DiskControllerTest, WriteOfTheDataSwitch) {
    GiveImage(m.disk.Drive1, 35, 8);
    testing::internal::CaptureStdout();
    Write(12, 0); // read mode: stores nothing but marks the image
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "disk write \n");
    EXPECT_EQ(m.disk.Drive1.Modified, 1);
    EXPECT_EQ(m.disk.Drive1.Position, 0);
    m.disk.Drive1.Modified = 0;
    Read(15);
    Write(13, 0xAB);
    testing::internal::CaptureStdout();
    Write(12, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "disk write \nEcriture disque AB\n");
    EXPECT_EQ(m.disk.Drive1.Nibbles[0], 0xAB);
    EXPECT_EQ(m.disk.Drive1.Position, 1);
    EXPECT_EQ(m.disk.Drive1.Modified, 1);
}

TEST_F(DiskControllerTest, SharedPartIgnoresNumbersOutsideItsSwitches) {
    GiveImage(m.disk.Drive1, 35, 8);
    m.clock.TimCycles = 5000;
    for (int n : {12, 13, 14, 15, 16, -1, -8})
        IODisk(m, n);
    EXPECT_EQ(m.clock.TimCycles, 5000);
    EXPECT_EQ(m.disk.Drive1.Position, 0);
    EXPECT_EQ(m.disk.Drive1.WriteMode, 0);
    EXPECT_EQ(m.disk.Drive1.HeadMoved, 0);
    EXPECT_EQ(m.disk.Drive1.MotorChanged, 0);
    EXPECT_EQ(m.disk.pdDrive, &m.disk.Drive1);
    for (uint8_t phase : m.disk.Drive1.Phase)
        EXPECT_EQ(phase, 0);
}

struct TurboCase {
    int n;
    bool write;
    int64_t removed;
};

TEST_F(DiskControllerTest, TurbodiskPullsThePacingCounterBack) {
    GiveImage(m.disk.Drive1, 35, 8);
    const TurboCase cases[] = {
        {0, false, 15000}, {6, true, 15000}, {1, false, 15}, {7, true, 15},
        {8, false, 10},    {9, true, 100},   {10, false, 0}, {11, true, 0},
        {13, false, 0},    {14, false, 0},   {15, true, 0},  {12, false, 50},
    };
    for (uint8_t turbo : {1, 0})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "switch " << c.n << " turbo " << int(turbo));
            m.disk.TurboDisk = turbo;
            m.disk.pdDrive = &m.disk.Drive1;
            m.disk.Drive1.WriteMode = 0;
            m.clock.TimCycles = 100000;
            if (c.write)
                Write(c.n, 0);
            else
                Read(c.n);
            EXPECT_EQ(m.clock.TimCycles, 100000 - (turbo ? c.removed : 0));
        }
    // A stored nibble costs 50 cycles on a write of $C0EC too.
    m.disk.TurboDisk = 1;
    Read(15);
    m.clock.TimCycles = 1000;
    testing::internal::CaptureStdout();
    Write(12, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.clock.TimCycles, 950);
}

// The firmware's boot loop reads an empty drive without end: it must stay paced.
TEST_F(DiskControllerTest, AnEmptyDriveNeverSpeedsUp) {
    GiveImage(m.disk.Drive2, 35, 8); // the other drive's disk does not count
    for (int n = 0; n < 16; n++)
        for (bool write : {false, true}) {
            SCOPED_TRACE(testing::Message() << "switch " << n << (write ? " write" : " read"));
            m.disk.pdDrive = &m.disk.Drive1;
            m.disk.Drive1.WriteMode = n == 12 && write;
            m.disk.Drive1.Protect = 0;
            m.clock.TimCycles = 100000;
            testing::internal::CaptureStdout();
            if (write)
                Write(n, 0);
            else
                Read(n);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(m.clock.TimCycles, 100000);
        }
}

TEST_F(DiskControllerTest, NibbleAccessesClampAtZeroPhaseOffsDoNot) {
    GiveImage(m.disk.Drive1, 35, 8);
    m.clock.TimCycles = 120;
    for (int i = 0; i < 3; i++)
        Read(12);
    EXPECT_EQ(m.clock.TimCycles, 0);
    Read(2);
    EXPECT_EQ(m.clock.TimCycles, -15000);
    m.clock.TimCycles = 0;
}

} // namespace
