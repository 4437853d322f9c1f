#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/track_bits.h"
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

class DiskControllerTest : public DiskTest {
  protected:
    // A loaded drive with small tracks whose nibbles tell track and position apart.
    void GiveImage(SDrive& drive, int tracks, int length) {
        std::vector<uint8_t> nibbles(static_cast<size_t>(tracks) * length);
        for (size_t i = 0; i < nibbles.size(); i++)
            nibbles[i] = static_cast<uint8_t>(0x80 | (i / length) << 2 | (i % length));
        GiveNibbles(drive, nibbles, tracks, false);
    }
    void GiveNibbles(SDrive& drive, const std::vector<uint8_t>& nibbles, int tracks, bool sync) {
        int length = static_cast<int>(nibbles.size()) / tracks;
        drive.TrackCount = tracks;
        drive.TrackLength = length;
        drive.ImageKind = NibImage;
        ASSERT_TRUE(SetNibbleTracks(drive, nibbles.data(), tracks, length, sync));
        drive.Protect = 0;
    }
    uint8_t Read(int n) { return ReadBus(m, static_cast<uint16_t>(0xC0E0 + n)); }
    void Write(int n, uint8_t value) { WriteBus(m, static_cast<uint16_t>(0xC0E0 + n), value); }
    void PhaseOn(int k) { Read(2 * k + 1); }
    // Emulated time passes.
    void Wait(int64_t cycles) { m.clock.EmulatedCycles += cycles; }
    // The cycles, counted from now, at which each new complete nibble appears in the latch
    // when it is read every cycle, and how long each stays.
    void Watch(int64_t cycles, std::vector<int64_t>& starts, std::vector<int64_t>& holds,
               std::vector<uint8_t>& nibbles) {
        bool valid = false;
        for (int64_t c = 0; c < cycles; c++, Wait(1)) {
            uint8_t latch = Read(12);
            if ((latch & 0x80) && !valid) {
                starts.push_back(c);
                holds.push_back(0);
                nibbles.push_back(latch);
            }
            valid = latch & 0x80;
            if (valid) holds.back()++;
        }
    }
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

// Head places in quarter tracks (phase k sits on quarter track 2k, mod 8: the Disk II timing
// sheet's stepper table).
const StepperCase StepperCases[] = {
    {"one phase at a time inward", 35, 0, "+1 -1 +2 -2 +3 -3 +0 -0", 8},
    {"one phase at a time outward", 35, 8, "+3 -3 +2 -2 +1 -1 +0 -0", 0},
    {"overlapping phases, as DOS seeks", 35, 0, "+0 +1 -0 +2 -1 +3 -2", 6},
    {"next phase on before the last goes off", 35, 12, "+2 +1 -2 +0 -1", 8},
    {"opposite phase does not move", 35, 20, "+0", 20},
    {"opposite phase, then the outward one (ProDOS's seek)", 35, 20, "+0 -0 +1", 18},
    {"opposite phase still on, then the outward one: between them", 35, 20, "+0 +1", 17},
    {"both neighbours on hold the head", 35, 20, "+2 +1 +3 -2", 20},
    {"the phase under the head and the next: a quarter track between", 35, 20, "+2 +3", 21},
    {"held between two, released by the off", 35, 20, "+2 +3 -2", 22},
    {"three phases on: the middle one holds", 35, 20, "+2 +1 +3", 20},
    {"a quarter track outward, then back", 35, 20, "+2 +1 -1", 20},
    {"no move outward at track 0", 35, 0, "+3", 0},
    {"no move inward at the last track", 35, 136, "+1", 136},
    {"no image: outward only", 0, 6, "+2 -2 +1 -1 +0 -0 +3", 0},
    {"no image: no move inward", 0, 0, "+1", 0},
    {"a phase off alone moves nothing", 35, 10, "-0 -1 -2 -3", 10},
};

TEST_F(DiskControllerTest, StepperPullsTowardTheEnergisedPhases) {
    for (const StepperCase& c : StepperCases) {
        Disk6(m).Drive1.Init(1);
        if (c.tracks) GiveImage(Disk6(m).Drive1, c.tracks, 8);
        Disk6(m).Drive1.HalfTrack = c.start / 2;
        Disk6(m).Drive1.QuarterPast = c.start & 1;
        for (const char* p = c.steps; *p; p++) {
            if (*p == '+' || *p == '-') Read(2 * (p[1] - '0') + (*p == '+'));
        }
        EXPECT_EQ(Disk6(m).Drive1.HeadQuarter(), c.end) << c.what;
    }
}

// Every pattern of magnets from every place of the 8 the pattern repeats over: the head goes to
// a magnet's place, halfway between two adjacent ones, or stays (none, opposite ones, or the one
// on opposite the head).
TEST_F(DiskControllerTest, HeadRestsWhereTheMagnetsPull) {
    const int32_t restsAt[16] = {-1, 0, 2, 1, 4, -1, 3, 2, 6, 7, -1, 0, 5, 6, 4, -1};
    for (int pattern = 0; pattern < 16; pattern++)
        for (int32_t from = 16; from < 24; from++) {
            uint8_t phase[4];
            for (int k = 0; k < 4; k++)
                phase[k] = (pattern >> k) & 1;
            int32_t place = restsAt[pattern];
            int32_t turn = place < 0 ? 0 : (place - from) & 7;
            int32_t expected = turn == 4 ? from : from + (turn > 4 ? turn - 8 : turn);
            EXPECT_EQ(HeadRestingPlace(phase, from), expected)
                << "magnets " << pattern << " from quarter track " << from;
        }
}

TEST_F(DiskControllerTest, StepperKeepsLastPhaseAndFlagsEveryChange) {
    GiveImage(Disk6(m).Drive1, 35, 8);
    Disk6(m).Drive1.HeadMoved = 0;
    PhaseOn(3); // outward at 0: no move
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 0);
    EXPECT_EQ(Disk6(m).Drive1.HeadMoved, 1);
    EXPECT_EQ(Disk6(m).Drive1.LastPhase, 3);
    EXPECT_EQ(Disk6(m).Drive1.Phase[3], 1);
    Disk6(m).Drive1.HeadMoved = 0;
    Read(6); // phase 3 off
    EXPECT_EQ(Disk6(m).Drive1.Phase[3], 0);
    EXPECT_EQ(Disk6(m).Drive1.LastPhase, 3) << "only a phase on is remembered";
    EXPECT_EQ(Disk6(m).Drive1.HeadMoved, 1);
    // The remembered phase decides nothing: from half-track 10, phase 1 pulls outward
    // whatever was on last.
    Disk6(m).Drive1.HalfTrack = 10;
    Disk6(m).Drive1.LastPhase = 0;
    PhaseOn(1);
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 9);
}

TEST_F(DiskControllerTest, MotorAndDriveSelect) {
    EXPECT_EQ(Read(9), 0);
    EXPECT_EQ(Disk6(m).Drive1.MotorOn, 1);
    EXPECT_EQ(Disk6(m).Drive1.MotorChanged, 1);
    Disk6(m).Drive1.MotorChanged = 0;
    Write(9, 0); // the same state again still flags a change
    EXPECT_EQ(Disk6(m).Drive1.MotorChanged, 1);
    Read(11);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive2);
    EXPECT_EQ(Disk6(m).selectedNumber, 1);
    EXPECT_EQ(Disk6(m).Drive1.MotorOn, 0) << "the motor line goes to the selected drive";
    EXPECT_EQ(Disk6(m).Drive2.MotorOn, 1);
    Read(8);
    EXPECT_EQ(Disk6(m).Drive2.MotorOn, 0);
    Write(10, 0);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive1);
    EXPECT_EQ(Disk6(m).selectedNumber, 0);
    EXPECT_TRUE(DiskTurning(Disk6(m).Drive1, CurrentCycles(m))) << "the spin-down goes along";
    EXPECT_FALSE(DiskTurning(Disk6(m).Drive2, CurrentCycles(m)));
}

// Sather, ch. 9: the motor-off switch acts a second later; the disk reads on meanwhile.
TEST_F(DiskControllerTest, TheDiskTurnsOnForASecondAfterMotorOff) {
    GiveImage(Disk6(m).Drive1, 35, 64);
    Read(9);
    Wait(400);
    Read(12);
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, 100) << "a bit every 4 cycles";
    Read(8);
    Wait(SpinDownCycles - 5);
    Read(12);
    int32_t before = Disk6(m).Drive1.BitPosition;
    Wait(1000);
    Read(12);
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, (before + 1) % 512) << "stopped a second after the off";
    Wait(1000);
    Read(9);
    Wait(40);
    Read(12);
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, (before + 11) % 512) << "turning again from the on";
}

// An empty drive's register sees no pulses, not noise: what it held stays (its last complete
// byte keeps bit 7, the zeros after it dropped). Software finds the drive empty by that; timed
// against a reference machine, see the comment on NoiseBit.
TEST_F(DiskControllerTest, EmptyDriveReadsNothing) {
    EXPECT_EQ(Read(14), 0x80) << "a drive that never held an image is protected";
    Read(9);
    uint8_t first = Read(12);
    for (int i = 0; i < 32 * 1000; i++, Wait(1))
        ASSERT_EQ(Read(12), first) << "cycle " << i;
    Read(15);
    Write(13, 0x96);
    Wait(64);
    EXPECT_EQ(Disk6(m).Drive1.NibbleWrites, 0u) << "nothing to write on";
}

// A stretch without flux changes reads noise once more than two zeros have passed.
TEST_F(DiskControllerTest, ABlankStretchReadsNoise) {
    std::vector<uint8_t> track(64, 0x00);
    track[0] = 0xD5;
    GiveNibbles(Disk6(m).Drive1, track, 1, false);
    Read(9);
    std::vector<int64_t> starts, holds;
    std::vector<uint8_t> nibbles;
    Watch(64 * 32 * 8, starts, holds, nibbles);
    EXPECT_GT(nibbles.size(), 200u);
}

// One nibble every 8 bit cells of 4 cycles (32 cycles), 40 after a self-sync byte's two zeros;
// a nibble stays in the latch until a cell after the next nibble's first bit: about 8 cycles,
// and 4 more for each zero after it (disk2-timing fact sheet, from the P6A sequencer's program).
struct LatchCase {
    const char* what;
    std::vector<uint8_t> track; // one nibble track, the $FF before the $D5 a sync byte
    bool sync;
    std::vector<int64_t> spacing, hold; // of each nibble of the track: since the last, held
};

TEST_F(DiskControllerTest, NibblesArriveAtTheSpeedOfTheDisk) {
    const LatchCase cases[] = {
        {"data nibbles back to back",
         {0xD5, 0xAA, 0x96, 0xFF, 0xAB, 0xCD, 0xEF, 0x97},
         false,
         {32, 32, 32, 32, 32, 32, 32, 32},
         {8, 8, 8, 8, 8, 8, 8, 8}},
        {"sync bytes of 10 bits",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD5},
         true,
         {32, 40, 40, 40, 40, 40, 40, 40},
         {16, 16, 16, 16, 16, 16, 16, 8}},
    };
    for (const LatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        Disk6(m).Drive1.Init(1);
        GiveNibbles(Disk6(m).Drive1, c.track, 1, c.sync);
        Read(9);
        std::vector<int64_t> starts, holds;
        std::vector<uint8_t> nibbles;
        Watch(40 * 8 * 3, starts, holds, nibbles);
        ASSERT_GE(starts.size(), 17u);
        // The latch starts with $FF, then the track from its first nibble.
        for (size_t i = 2; i + 1 < starts.size(); i++) {
            size_t k = (i - 1) % 8;
            EXPECT_EQ(nibbles[i], c.track[k]) << i;
            EXPECT_EQ(starts[i] - starts[i - 1], c.spacing[k]) << i;
            EXPECT_EQ(holds[i], c.hold[k]) << i;
        }
        Read(8);
    }
}

// A program that times the disk with its own instructions: after each nibble it samples the
// latch every 8 cycles (INY, LDA $C0EC, BMI), as often as the latch holds a nibble, so it
// neither misses one nor reads one twice, and keeps the count of samples. From the read that
// saw a nibble to the one that sees the next: 15 cycles (BMI taken, TYA, STA abs,X, INX, BNE,
// LDY #, INY) and 8 a sample.
TEST_F(DiskControllerTest, AProgramCountsThirtyTwoCyclesFromNibbleToNibble) {
    ResetMachineForTest(m);
    InitDisk(Disk6(m));
    std::vector<uint8_t> track(64);
    for (size_t i = 0; i < track.size(); i++)
        track[i] = Nibble62[i];
    GiveNibbles(Disk6(m).Drive1, track, 1, false);
    std::vector<uint8_t> program = {
        0xAD, 0xE9, 0xC0, // LDA $C0E9   motor on
        0xA2, 0x00,       // LDX #0
        0xAD, 0xEC, 0xC0, // LDA $C0EC   a first nibble
        0x10, 0xFB,       // BPL *-3
        0xA0, 0x00,       // LDY #0      next
    };
    for (int j = 0; j < 12; j++) // INY, LDA $C0EC, BMI got
        program.insert(program.end(),
                       {0xC8, 0xAD, 0xEC, 0xC0, 0x30, static_cast<uint8_t>(0x43 - 6 * j)});
    program.insert(program.end(), {
                                      0x00,             // BRK: never, a nibble comes first
                                      0x98,             // got: TYA
                                      0x9D, 0x00, 0x10, // STA $1000,X
                                      0xE8,             // INX
                                      0xD0, 0xAE,       // BNE next
                                      0x4C, 0x5C, 0x03, // JMP *
                                  });
    std::memcpy(m.memory.ram + 0x300, program.data(), program.size());
    m.cpu.PC = 0x300;
    for (int steps = 0; m.cpu.PC != 0x35C; steps++) {
        ASSERT_LT(steps, 100000);
        Step(m);
    }
    int64_t samples = 0;
    for (int i = 0; i < 256; i++) {
        EXPECT_TRUE(m.memory.ram[0x1000 + i] == 2 || m.memory.ram[0x1000 + i] == 3) << i;
        samples += m.memory.ram[0x1000 + i];
    }
    // 256 nibbles over 256 x 32 cycles, give or take the 8 of a sample.
    EXPECT_NEAR(15 + 8 * samples / 256.0, 32.0, 8.0 / 256);
}

TEST_F(DiskControllerTest, AReadBeforeTheDiskTurnsIsTheLatchAsItIs) {
    GiveImage(Disk6(m).Drive1, 35, 8);
    Disk6(m).Drive1.HalfTrack = 5; // half tracks 4 and 5 both read track 2
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(Read(12), 0xFF) << "the motor is off";
        Wait(32);
    }
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, 0);
    EXPECT_EQ(Read(14), 0x00) << "a loaded image is writable";
}

// DOS 3.3's RWTS writes a nibble every 32 cycles and a sync byte every 40 (Beneath Apple DOS):
// a load with Q6 and Q7 high, then shifts with Q6 low.
TEST_F(DiskControllerTest, WritesLandAtTheCycleTheyAreMade) {
    GiveNibbles(Disk6(m).Drive1, std::vector<uint8_t>(64, 0x00), 1, false);
    Read(9);
    Read(13);
    EXPECT_EQ(Read(14), 0x00) << "not write-protected";
    Write(15, 0xFF); // the first cell after the load writes its bit 7 on bit 0 of the track
    Read(12);
    Wait(40);
    for (uint8_t nibble : {0xD5, 0xAA, 0x96}) {
        Write(13, nibble);
        Read(12);
        Wait(32);
    }
    Read(14);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 1);
    EXPECT_EQ(Disk6(m).Drive1.NibbleWrites, 34u) << "bit cells written";
    uint8_t back[5];
    ReadTrackNibbles(Disk6(m).Drive1.Bits.data(), Disk6(m).Drive1.TrackBits[0], back, 5);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{0xFF, 0xD5, 0xAA, 0x96}));
    Disk6(m).Drive1.Protect = 1;
    std::vector<uint8_t> before = Disk6(m).Drive1.Bits;
    Write(15, 0xAA);
    Read(12);
    Wait(64);
    Read(14);
    EXPECT_EQ(Disk6(m).Drive1.Bits, before) << "a protected drive stores nothing";
    Write(13, 0x12); // in read mode the latch is not loaded
    EXPECT_NE(Disk6(m).Drive1.Latch, 0x12);
}

TEST_F(DiskControllerTest, SharedPartIgnoresNumbersOutsideItsSwitches) {
    GiveImage(Disk6(m).Drive1, 35, 8);
    m.clock.PacedCycles = 5000;
    for (int n : {12, 13, 14, 15, 16, -1, -8})
        IODisk(m, Disk6(m), n);
    EXPECT_EQ(m.clock.PacedCycles, 5000);
    EXPECT_EQ(Disk6(m).Drive1.WriteMode, 0);
    EXPECT_EQ(Disk6(m).Drive1.HeadMoved, 0);
    EXPECT_EQ(Disk6(m).Drive1.MotorChanged, 0);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive1);
    for (uint8_t phase : Disk6(m).Drive1.Phase)
        EXPECT_EQ(phase, 0);
}

struct TurboCase {
    int n;
    bool write;
    int64_t removed;
};

TEST_F(DiskControllerTest, TurbodiskPullsThePacingCounterBack) {
    GiveImage(Disk6(m).Drive1, 35, 8);
    const TurboCase cases[] = {
        {0, false, 15000}, {6, true, 15000}, {1, false, 15}, {7, true, 15},
        {8, false, 10},    {9, true, 100},   {10, false, 0}, {11, true, 0},
        {13, false, 0},    {14, false, 0},   {15, false, 0}, {12, false, 50},
    };
    for (uint8_t turbo : {1, 0})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "switch " << c.n << " turbo " << int(turbo));
            m.diskSettings.turbo = turbo;
            Disk6(m).selected = &Disk6(m).Drive1;
            Disk6(m).Drive1.WriteMode = 0;
            m.clock.PacedCycles = 100000;
            if (c.write)
                Write(c.n, 0);
            else
                Read(c.n);
            EXPECT_EQ(m.clock.PacedCycles, 100000 - (turbo ? c.removed : 0));
        }
    // A nibble loaded for writing costs 50 cycles.
    m.diskSettings.turbo = 1;
    Read(15);
    m.clock.PacedCycles = 1000;
    Write(13, 0x96);
    EXPECT_EQ(m.clock.PacedCycles, 950);
}

// The firmware's boot loop reads an empty drive without end: it must stay paced.
TEST_F(DiskControllerTest, AnEmptyDriveNeverSpeedsUp) {
    GiveImage(Disk6(m).Drive2, 35, 8); // the other drive's disk does not count
    for (int n = 0; n < 16; n++)
        for (bool write : {false, true}) {
            SCOPED_TRACE(testing::Message() << "switch " << n << (write ? " write" : " read"));
            Disk6(m).selected = &Disk6(m).Drive1;
            Disk6(m).Drive1.WriteMode = n == 12 && write;
            Disk6(m).Drive1.Protect = 0;
            m.clock.PacedCycles = 100000;
            testing::internal::CaptureStdout();
            if (write)
                Write(n, 0);
            else
                Read(n);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(m.clock.PacedCycles, 100000);
        }
}

TEST_F(DiskControllerTest, NibbleAccessesClampAtZeroPhaseOffsDoNot) {
    GiveImage(Disk6(m).Drive1, 35, 8);
    m.clock.PacedCycles = 120;
    for (int i = 0; i < 3; i++)
        Read(12);
    EXPECT_EQ(m.clock.PacedCycles, 0);
    Read(2);
    EXPECT_EQ(m.clock.PacedCycles, -15000);
    m.clock.PacedCycles = 0;
}

} // namespace
