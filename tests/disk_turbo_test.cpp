// Turbodisk's rule: the machine runs unpaced while a disk turns, and silent meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/track_bits.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/devices.h"
#include "core/machine/processor_thread.h"
#include "core/platform/sound_player.h"
#include "core/platform/threads.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"
#include "disk_controller.h"
#include "disk_fixtures.h"
#include "sound_fixtures.h"
#include "timed_program.h"

namespace {

int64_t fakeNowUsecs = 0;
int fakeSleeps = 0;
int64_t FakeClock() {
    return fakeNowUsecs;
}
void FakeSleep(Machine&, int64_t usecs) {
    fakeSleeps++;
    fakeNowUsecs += usecs;
}

void GiveDisk(SDrive& drive) {
    drive.TrackCount = 35;
    drive.TrackLength = 16;
    drive.ImageKind = NibImage;
    std::vector<uint8_t> nibbles(35 * 16, 0x96);
    SetNibbleTracks(drive, nibbles.data(), 35, 16, false);
}

class TurboDiskRuleTest : public DiskTest {
  protected:
    void SetUp() override {
        DiskTest::SetUp();
        m.clock.EmulatedCycles = 10'000'000;
    }
};

struct RuleCase {
    const char* what;
    bool turbo;
    bool disk;
    bool motorOn;
    int64_t offCyclesAgo; // -1: never switched off
    bool unpaced;
};

TEST_F(TurboDiskRuleTest, UnpacedOnlyWhileADiskTurns) {
    const RuleCase cases[] = {
        {"motor on with a disk", true, true, true, -1, true},
        {"Turbodisk off", false, true, true, -1, false},
        {"empty drive, motor on", true, false, true, -1, false},
        {"motor never on", true, true, false, -1, false},
        {"spinning down", true, true, false, SpinDownCycles - 1, true},
        {"stopped a second after", true, true, false, SpinDownCycles, false},
        {"switched off 'later' than now (counters restarted)", true, true, false, -5, false},
        {"empty drive spinning down", true, false, false, 10, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Disk6(m).Drive1.Init(1);
        m.diskSettings.turbo = c.turbo;
        if (c.disk) GiveDisk(Disk6(m).Drive1);
        Disk6(m).Drive1.MotorOn = c.motorOn;
        if (c.offCyclesAgo != -1)
            Disk6(m).Drive1.MotorOffAt = m.clock.EmulatedCycles.load() - c.offCyclesAgo;
        EXPECT_EQ(TurboDiskUnpaced(m, Disk6(m)), c.unpaced);
    }
}

TEST_F(TurboDiskRuleTest, EitherDriveCountsAndTheControllerNotesTheSwitchOff) {
    GiveDisk(Disk6(m).Drive2);
    ReadBus(m, 0xC0EB); // drive 2
    ReadBus(m, 0xC0E9); // motor on
    EXPECT_TRUE(TurboDiskUnpaced(m, Disk6(m)));
    ReadBus(m, 0xC0EA); // drive 1, empty: the motor line goes with the selection
    EXPECT_FALSE(TurboDiskUnpaced(m, Disk6(m)));
    ReadBus(m, 0xC0EB);
    m.clock.EmulatedCycles += 100;
    ReadBus(m, 0xC0E8);
    EXPECT_EQ(Disk6(m).Drive2.MotorOffAt, m.clock.EmulatedCycles.load());
    m.clock.EmulatedCycles += 500;
    ReadBus(m, 0xC0E8); // off again: the spin-down counts from the first switch-off
    EXPECT_EQ(Disk6(m).Drive2.MotorOffAt, m.clock.EmulatedCycles.load() - 500);
    m.clock.EmulatedCycles += SpinDownCycles - 500;
    EXPECT_FALSE(TurboDiskUnpaced(m, Disk6(m)));
}

// The processor thread's rule asks every card: a disk turning in the Disk II of slot 5 unpaces
// the processor as one in slot 6 does.
TEST_F(TurboDiskRuleTest, TheRuleAsksTheDiskIIOfEitherSlot) {
    InstallCard(m, 5, FindCardKind("Disk II")->make());
    const struct {
        const char* what;
        uint16_t motorOn; // the controller's motor-on switch, 0 none
        bool unpaced;
    } cases[] = {{"nothing turns", 0, false},
                 {"slot 6's disk turns", 0xC0E9, true},
                 {"slot 5's disk turns", 0xC0D9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot : {5, 6}) {
            DiskIIInSlot(m, slot)->Drive1.Init(1);
            GiveDisk(DiskIIInSlot(m, slot)->Drive1);
        }
        if (c.motorOn) ReadBus(m, c.motorOn);
        EXPECT_EQ(CardsWantUnpaced(m), c.unpaced);
    }
}

// The processor thread's loop with a fake clock, run on the test thread over JMP $0200.
class UnpacedSliceTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        m.memory.ram[0x200] = 0x4C;
        m.memory.ram[0x201] = 0x00;
        m.memory.ram[0x202] = 0x02;
        m.clock.PacingClockUsecs = FakeClock;
        m.clock.PacingSleep = FakeSleep;
        fakeNowUsecs = 1'000'000'000;
        fakeSleeps = 0;
        SetSpeed(m, 1000);
        m.clock.PacedCycles = 0;
        AnchorStartTime(m);
        unpaced = false;
        m.clock.UnpacedRule = [](Machine&) { return unpaced; };
    }
    static inline bool unpaced = false;
};

// Unpaced by a device's rule (Turbodisk) or by the user's full speed.
TEST_F(UnpacedSliceTest, UnpacedSlicesNeitherWaitNorCountAndPacingGoesOnFromTheirEnd) {
    for (bool fullSpeed : {false, true}) {
        SCOPED_TRACE(fullSpeed ? "full speed" : "device rule");
        SetUp();
        if (fullSpeed)
            m.clock.FullSpeed = true;
        else
            unpaced = true;
        for (int i = 0; i < 100; i++) // 200 ms of emulated time
            RunSlice(m);
        EXPECT_EQ(fakeSleeps, 0);
        EXPECT_GE(m.clock.EmulatedCycles.load(), 200'000);
        EXPECT_EQ(m.clock.PacedCycles.load(), 0) << "the pacing counter stands still";
        fakeNowUsecs += 30'000; // wall time passes while unpaced
        RunSlice(m);
        m.clock.FullSpeed = false;
        unpaced = false;
        // Pacing goes on from there: it sleeps once the lead is worth a sleep (8 ms), neither
        // waiting for the 200 ms won nor bursting to catch up.
        int slices = 0;
        while (fakeSleeps == 0 && slices < 20) {
            RunSlice(m);
            slices++;
        }
        EXPECT_EQ(fakeSleeps, 1);
        // At 1,020,484 cycles a second 4 slices of 2001 cycles are 7.84 ms, 5 are 9.8 ms.
        EXPECT_EQ(slices, 5);
        EXPECT_EQ(m.clock.PacedCycles.load(), 5 * 2001);
    }
}

TEST_F(UnpacedSliceTest, TheSpeakerRecordsNoToggleWhileUnpaced) {
    m.speaker.playing = true;
    std::memset(m.speaker.toggleCounts, 0, sizeof m.speaker.toggleCounts);
    unpaced = true;
    Speak(m);
    EXPECT_TRUE(std::all_of(std::begin(m.speaker.toggleCounts), std::end(m.speaker.toggleCounts),
                            [](uint8_t n) { return !n; }));
    unpaced = false;
    Speak(m);
    EXPECT_EQ(std::count(std::begin(m.speaker.toggleCounts), std::end(m.speaker.toggleCounts), 1),
              1);
}

// A recording holds the stretches run unpaced too, each with its sound; the ring that is played
// leaves them out, as they run faster than real time. The tone toggles the speaker every 500
// cycles: 1,020.5 Hz at the ][+'s 1,020,484 cycles a second. It is recorded for a second paced,
// a second unpaced and a second paced again.
TEST_F(UnpacedSliceTest, ARecordingHoldsTheUnpacedStretchesWithTheirSound) {
    InstallCard(m, 4, nullptr); // without the Mockingboard: a recording is mono
    TimedProgram p(m, 0x0300);
    p.Lda(0xC030);
    p.Delay(500 - 4 - 3);
    p.Jmp(0x0300);
    ASSERT_EQ(p.Cycles(), 500);
    m.cpu.PC = 0x0300;
    m.clock.Pacing = false; // the paced slices count, without waiting
    platform::SetVirtualSoundPlayer(true);
    InitSound(m);
    platform::SetVirtualSoundPlayer(false);
    InitTape(m);
    TempDir dir;
    std::string wav = dir.File("tone.wav");
    ASSERT_EQ(SaveTape(m, wav), 0);
    auto runASecond = [this] {
        int64_t end = m.clock.EmulatedCycles.load() + static_cast<int64_t>(NativeCyclesPerSecond);
        while (m.clock.EmulatedCycles.load() < end)
            RunSlice(m);
    };
    runASecond();
    unpaced = true;
    int32_t ring = m.speaker.nextComputed.load();
    runASecond();
    EXPECT_LE((m.speaker.nextComputed.load() - ring + SpkRing) % SpkRing, 1)
        << "nothing is played but the period begun before";
    unpaced = false;
    runASecond();
    double seconds = static_cast<double>(m.clock.EmulatedCycles.load()) / NativeCyclesPerSecond;
    EXPECT_EQ(StopSaveTape(m), 0);
    ClearSound(m);

    AudioData data = ReadAudioFile(wav);
    ASSERT_EQ(data.channels, 1);
    // All of it but the period under way at the end, shorter than a buffer of 1024 frames.
    EXPECT_LE(data.samples.size() / 44100.0, seconds);
    EXPECT_GT(data.samples.size() / 44100.0, seconds - 1024 / 44100.0);
    // The tone in the paced second and in the unpaced one (the last is not whole).
    for (size_t second : {0, 1}) {
        SCOPED_TRACE(second);
        int rises = 0;
        for (size_t i = second * 44100 + 1; i < (second + 1) * 44100; i++)
            rises += data.samples[i - 1] <= 0 && data.samples[i] > 0;
        EXPECT_NEAR(rises, 1020.5, 2);
    }
}

} // namespace
