/*
 * Drives the speaker emulation in emulated time and compares its output with numbers worked out by
 * hand. Toggles enter through Speak at a time within the current period, SpeakLoop advances that
 * time and emits a buffer of levels once the period is full, and BufferProc turns the next ready
 * buffer into float samples. The ready flags and the nextComputed and nextPlayed indexes link the
 * two sides, so a test emits a buffer before it plays it. The last tests replace the direct calls
 * with a virtual player and with a timed program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/sound/speaker.h"
#include "core/sound/speaker_filters.h"
#include "sound_fixtures.h"
#include "test_support.h"
#include "timed_program.h"

namespace {

class SpeakerTest : public MachineTest {
  protected:
    void SetUp() override { ResetSpeakerForTest(m); }

    // A toggle at emulated time t ms since the start of the period being collected.
    void ToggleAt(double ms) {
        // Clearing periodTime drops what the last buffer left over, so the time given counts from
        // the start of a period whatever ran before.
        m.speaker.periodTime = 0;
        // A slot lasts about 2.9 cycles (23,696 / 8192), so rounding to a whole cycle moves a
        // toggle by at most 0.17 slot and it still rounds to the slot meant.
        m.cpu.AccessAt = static_cast<int32_t>(std::lround(ms * CyclesPerMs(m)));
        Speak(m);
        m.cpu.AccessAt = 0;
    }
    // A toggle that rounds to the given slot.
    void ToggleAtSlot(int slot) { ToggleAt(slot * m.speaker.period / SpkSlots); }

    // Emits one buffer by running just over a period; returns its ring index.
    int EmitBuffer() {
        // Read before the emission, which moves nextComputed on to the following buffer.
        int buffer = m.speaker.nextComputed.load();
        double before = m.speaker.periodTime;
        // Rounding up makes sure that the end of the period is passed: a full one is 23.219955 ms
        // x 1,020.484 = 23,695.6 cycles, so 23,696 are run and about 0.4 of a cycle stays in
        // periodTime.
        SpeakLoop(m, static_cast<int64_t>(std::ceil((m.speaker.period - before) * CyclesPerMs(m))));
        EXPECT_EQ(m.speaker.ready[buffer].load(), 1);
        return buffer;
    }

    // An entry counts the slots of one sample, 0 to 8, during which the speaker was high.
    std::vector<int> Levels(int buffer) {
        std::vector<int> levels;
        for (auto& level : m.speaker.levels[buffer])
            levels.push_back(level.load());
        return levels;
    }

    std::vector<float> Play(const platform::RawAudioFormat& format) {
        // No played sample can be 99, so a value left at 99 shows that BufferProc did not write
        // it.
        std::vector<float> out(SpkSamples, 99.0f);
        BufferProc(&m, out.data(), out.size() * sizeof(float), format);
        return out;
    }
    std::vector<float> Play() { return Play(m.speaker.format); }

    void SetUpFormat() {
        m.speaker.format.format = platform::AudioFloat;
        m.speaker.format.frame_rate = 44100;
        m.speaker.format.channel_count = 1;
    }
};

// 2,000 cycles of the ][+ (1,020,484 a second) last 1.959853 ms: eleven slices are 21.56 ms, less
// than the 23.22 ms period; the twelfth reaches 23.518 ms and leaves 0.298290 ms over. A toggle
// 500 cycles (0.489963 ms) later is at 0.788253 ms, slot 0.788253 x 8192 / 23.22 = 278.
TEST_F(SpeakerTest, TwelfthSliceEmitsAndTheNextToggleLandsInSlot278) {
    for (float period : {SpkPeriodNominal, static_cast<float>(SpkPeriodNominal - 0.001)}) {
        ResetSpeakerForTest(m);
        m.speaker.period = period;
        for (int slice = 1; slice <= 11; slice++)
            SpeakLoop(m, 2000);
        EXPECT_EQ(m.speaker.ready[0].load(), 0) << "21.56 ms is less than a period";
        // With the shorter period still set, the leftover checked below would differ by 0.001 ms,
        // a hundred times its tolerance.
        m.speaker.period = SpkPeriodNominal; // the period adapts only when a buffer is emitted
        SpeakLoop(m, 2000);
        EXPECT_EQ(m.speaker.ready[0].load(), 1);
        EXPECT_EQ(m.speaker.nextComputed.load(), 1);
        EXPECT_NEAR(m.speaker.periodTime, 0.298290, 1e-5);
        // The toggle is placed with the period of the case: 0.788253 x 8192 / 23.218955 = 278.11
        // against 278.09 for the nominal one, so one slot is expected for both.
        m.speaker.period = period;
        m.cpu.AccessAt = 500;
        Speak(m);
        m.cpu.AccessAt = 0;
        EXPECT_EQ(m.speaker.toggleCounts[278], 1) << "period " << period;
    }
}

TEST_F(SpeakerTest, SquareWaveAtEveryEighthSlotGivesEightAndZero) {
    // The level is high for slots 0 to 7, low for 8 to 15 and so on, which fills every other
    // sample completely.
    for (int slot = 0; slot < SpkSlots; slot += 8)
        ToggleAtSlot(slot);
    std::vector<int> levels = Levels(EmitBuffer());
    for (int i = 0; i < SpkSamples; i++)
        ASSERT_EQ(levels[i], i % 2 == 0 ? 8 : 0) << "sample " << i;
}

TEST_F(SpeakerTest, LevelCountsFollowTheSlotOfEachToggle) {
    // Up at slot 3 of sample 10, down at slot 6 of sample 12.
    ToggleAtSlot(10 * 8 + 3);
    ToggleAtSlot(12 * 8 + 6);
    // Sample 10 is high in its slots 3 to 7, which makes 5; sample 12 is high in its slots 0 to 5,
    // which makes 6. Two toggles bring the level back to 0 at the end.
    std::vector<int> levels = Levels(EmitBuffer());
    EXPECT_EQ(levels[9], 0);
    EXPECT_EQ(levels[10], 5);
    EXPECT_EQ(levels[11], 8);
    EXPECT_EQ(levels[12], 6);
    EXPECT_EQ(levels[13], 0);
    EXPECT_EQ(m.speaker.level, 0);
}

TEST_F(SpeakerTest, TogglesThatCancelLeaveNoTrace) {
    struct Case {
        const char* name;
        int toggles;
    };
    // Only the parity of the toggles in a slot matters. 256 is also where an 8-bit count would
    // wrap to 0, which is even as well, so the result must be the same.
    for (Case c : {Case{"two in one slot", 2}, Case{"256 in one slot", 256}}) {
        ResetSpeakerForTest(m);
        for (int i = 0; i < c.toggles; i++)
            ToggleAtSlot(400);
        std::vector<int> levels = Levels(EmitBuffer());
        for (int level : levels)
            ASSERT_EQ(level, 0) << c.name;
    }
}

TEST_F(SpeakerTest, ToggleBeyondThePeriodPlaysInTheNextBuffer) {
    // Sample 100 of the next period.
    ToggleAt(m.speaker.period + 100 * m.speaker.period / SpkSamples);
    std::vector<int> first = Levels(EmitBuffer());
    for (int level : first)
        ASSERT_EQ(level, 0);
    // Starts the second buffer at exactly 0, without the fraction of a cycle left by the first. No
    // second toggle follows, so the level stays high from sample 100 to the end.
    m.speaker.periodTime = 0;
    std::vector<int> second = Levels(EmitBuffer());
    EXPECT_EQ(second[99], 0);
    EXPECT_EQ(second[100], 8);
    EXPECT_EQ(second[SpkSamples - 1], 8);
}

TEST_F(SpeakerTest, ConstantLevelIsAQuarterTimesTheTapSum) {
    SetUpFormat();
    struct Case {
        int filter;
        uint8_t level;
        float expected;
    };
    // Level counts 0 and 8 become -0.25 and 0.25. The taps of filter 1 add up to 1 and those of
    // filters 2 and 3 to 1.05, hence 0.25 x 1.05 = 0.2625; filter 0 passes the samples through.
    for (Case c : {Case{0, 0, -0.25f}, Case{0, 1, 0.25f}, Case{1, 1, 0.25f}, Case{2, 1, 0.2625f},
                   Case{3, 0, -0.2625f}, Case{3, 1, 0.2625f}}) {
        ResetSpeakerForTest(m);
        m.speaker.filterStrength.store(c.filter);
        m.speaker.level = c.level;
        EmitBuffer();
        Play(); // fills the filter history
        EmitBuffer();
        std::vector<float> out = Play();
        for (float sample : out)
            ASSERT_NEAR(sample, c.expected, 1e-6)
                << "filter " << c.filter << " level " << int(c.level);
    }
}

TEST_F(SpeakerTest, FiltersLagAndGainByTheirTaps) {
    SetUpFormat();
    struct Case {
        int filter;
        double lag, gain;
        int half_width;
    };
    // Half the width of the step: filter 1 still gives the full old value at sample 108 and the
    // full new one at 112, two samples either side of its middle at 110.
    for (Case c : {Case{1, 10.5, 1.0, 2}, Case{2, 7.5, 1.05, 5}, Case{3, 6.5, 1.05, 6}}) {
        ResetSpeakerForTest(m);
        m.speaker.filterStrength.store(c.filter);
        EmitBuffer();
        Play();
        ToggleAtSlot(100 * 8); // the level rises at sample 100
        EmitBuffer();
        std::vector<float> out = Play();
        // The step lies between samples 99 and 100, so its centre is 99.5; adding the lag gives a
        // whole sample: 110, 107 and 106 for the three filters.
        auto middle = static_cast<int>(99.5 + c.lag);
        EXPECT_NEAR(out[middle], 0.0, 1e-6) << "filter " << c.filter;
        EXPECT_NEAR(out[middle - c.half_width], -0.25 * c.gain, 1e-6) << "filter " << c.filter;
        EXPECT_NEAR(out[middle + c.half_width], 0.25 * c.gain, 1e-6) << "filter " << c.filter;
        EXPECT_LT(out[middle - 1], 0) << "filter " << c.filter;
        EXPECT_GT(out[middle + 1], 0) << "filter " << c.filter;
    }
}

TEST_F(SpeakerTest, NoFilteringLeavesTheHistoryStaleForTheNextFilter) {
    SetUpFormat();
    m.speaker.filterStrength.store(0);
    for (float& sample : m.speaker.Filter)
        sample = 0.25f;
    EmitBuffer(); // level 0: -0.25
    Play();
    for (int i = 0; i < FilterHistory; i++)
        ASSERT_EQ(m.speaker.Filter[i], 0.25f);
    m.speaker.filterStrength.store(1);
    EmitBuffer();
    std::vector<float> out = Play();
    // Filter 1 averages four samples, 9 to 12 back. At output 9 one of them is new: (3 x 0.25 -
    // 0.25) / 4 = 0.125; at 11 three are new, which gives -0.125, and from 12 on the history no
    // longer counts.
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "four stale samples";
    EXPECT_FLOAT_EQ(out[9], 0.125f) << "three stale samples and a new one";
    EXPECT_FLOAT_EQ(out[11], -0.125f) << "a stale sample and three new ones";
    EXPECT_FLOAT_EQ(out[12], -0.25f);
    for (int i = 0; i < FilterHistory; i++)
        EXPECT_EQ(m.speaker.Filter[i], -0.25f);
}

TEST_F(SpeakerTest, UnderrunsPlaySilenceAndStepByTwo) {
    SetUpFormat();
    m.speaker.level = 1;
    int buffer = EmitBuffer();
    std::vector<float> out = Play();
    EXPECT_FLOAT_EQ(out[500], 0.25f);
    EXPECT_EQ(m.speaker.ready[buffer].load(), 0);
    EXPECT_EQ(m.speaker.nextPlayed.load(), 1);
    // The index moves by two on each underrun and wraps in the ring of eight: 1, 3, 5, 7, then 9 -
    // 8 = 1.
    for (int expected : {3, 5, 7, 1}) {
        out = Play();
        for (float sample : out)
            ASSERT_EQ(sample, 0.0f);
        EXPECT_EQ(m.speaker.nextPlayed.load(), expected);
    }
    EXPECT_EQ(m.speaker.underruns.load(), 4u);
}

TEST_F(SpeakerTest, FullRingOverwritesTheOldestUnplayedBuffer) {
    for (int i = 0; i < SpkRing; i++)
        EmitBuffer();
    // The eight buffers so far are low, so a high level marks the ninth, which takes the place of
    // buffer 0 although that was never played.
    m.speaker.level = 1;
    EXPECT_EQ(EmitBuffer(), 0);
    EXPECT_EQ(m.speaker.nextComputed.load(), 1);
    for (auto& flag : m.speaker.ready)
        EXPECT_EQ(flag.load(), 1);
    EXPECT_EQ(Levels(0)[0], 8) << "the ninth buffer";
    EXPECT_EQ(Levels(1)[0], 0) << "the second buffer";
}

TEST_F(SpeakerTest, FilterLevelOutsideTheRangePlaysSilence) {
    SetUpFormat();
    // Filters 0 to 3 exist. Any other number must also leave the history alone, which the 0.125
    // put there shows.
    for (int level : {-1, 4, 1000}) {
        ResetSpeakerForTest(m);
        m.speaker.level = 1;
        m.speaker.filterStrength.store(level);
        for (float& sample : m.speaker.Filter)
            sample = 0.125f;
        EmitBuffer();
        std::vector<float> out = Play();
        for (float sample : out)
            ASSERT_EQ(sample, 0.0f) << "filter " << level;
        EXPECT_EQ(m.speaker.Filter[0], 0.125f);
        EXPECT_EQ(m.speaker.nextPlayed.load(), 1) << "the buffer still counts as played";
    }
}

TEST_F(SpeakerTest, OtherOutputFormatsAreLeftUntouched) {
    platform::RawAudioFormat shorts = m.speaker.format;
    shorts.format = platform::AudioShort;
    EmitBuffer();
    std::vector<float> out = Play(shorts);
    for (float sample : out)
        ASSERT_EQ(sample, 99.0f);
    EXPECT_EQ(m.speaker.nextPlayed.load(), 0);
}

TEST_F(SpeakerTest, RatePeriodReachesItsFloorAndCeilingAndSnapsBack) {
    // Fewer than three ready buffers: 47 emissions reach the floor.
    for (int i = 0; i < 47; i++) {
        // Cleared before each emission, so the new buffer is the only one ready. The 47 steps take
        // 23.219955 down to 23.172981, about 0.001 ms each.
        for (auto& flag : m.speaker.ready)
            flag.store(0);
        EmitBuffer();
    }
    EXPECT_NEAR(m.speaker.period, 23.172981, 1e-6);
    EmitBuffer();
    EXPECT_NEAR(m.speaker.period, 23.172981, 1e-6) << "no step below the floor";
    // Three or four ready buffers: back to nominal in one step.
    for (auto& flag : m.speaker.ready)
        flag.store(0);
    // After 48 emissions the next index is 0 again, so the new buffer joins 5 and 6 and makes
    // three ready: the buffer just emitted is counted too.
    m.speaker.ready[5].store(1);
    m.speaker.ready[6].store(1);
    EmitBuffer();
    EXPECT_EQ(m.speaker.period, SpkPeriodNominal);
    // Five or more: up to the ceiling.
    for (int i = 0; i < 60; i++) {
        for (auto& flag : m.speaker.ready)
            flag.store(1);
        EmitBuffer();
    }
    // The ceiling is 0.046975 ms above nominal, as far as the floor is below it, so 60 emissions
    // are more than enough and the extra ones must not pass it.
    EXPECT_NEAR(m.speaker.period, 23.266930, 1e-6);
}

TEST_F(SpeakerTest, NothingHappensWhileTheSoundIsOff) {
    m.speaker.playing.store(false);
    ExpectSpeakerIgnoresActivity(m);
}

TEST_F(SpeakerTest, VirtualPlayerPlaysEveryBufferOnceAfterThreeQueued) {
    platform::SetVirtualSoundPlayer(true);
    InitSound(m);
    // The choice is needed only while InitSound starts the player; putting it back keeps later
    // tests unaffected.
    platform::SetVirtualSoundPlayer(false);
    ASSERT_TRUE(m.speaker.playing.load());
    m.speaker.filterStrength.store(0);
    for (int i = 0; i < 10; i++) {
        EmitBuffer();
        // With three buffers held in the queue, the fourth emission plays the first buffer and the
        // tenth plays the seventh.
        int played = std::max(0, i + 1 - platform::VirtualPlayerQueued);
        EXPECT_EQ(m.speaker.nextPlayed.load(), played % SpkRing) << "after " << i + 1 << " buffers";
        // The first two emissions find fewer than three buffers ready and shorten the period; the
        // third snaps it back to nominal.
        if (i >= 2) {
            EXPECT_EQ(m.speaker.period, SpkPeriodNominal) << "the ring stays three to four full";
        }
    }
    ClearSound(m);
    EXPECT_FALSE(m.speaker.playing.load());
    EXPECT_EQ(m.speaker.nextPlayed.load(), 10 % SpkRing) << "stopping plays what was queued";
    EXPECT_EQ(m.speaker.underruns.load(), 0u);
}

// A program toggling the speaker every 500 cycles plays a period of 1,000 cycles: at the ][+'s
// 1,020,484 cycles a second (14.31818 MHz x 65 / 912) that is 1,020.5 Hz, where a 1 MHz clock
// would play 1,000 Hz.
TEST_F(SpeakerTest, AToneOfKnownCyclesPlaysAtItsPitchForTheRealClock) {
    TimedProgram p(m, 0x0300);
    p.Lda(0xC030);
    // The load takes 4 cycles and the jump 3, so a delay of 493 makes the loop exactly 500.
    p.Delay(500 - 4 - 3);
    p.Jmp(0x0300);
    ASSERT_EQ(p.Cycles(), 500);
    m.cpu.PC = 0x0300;
    m.clock.EmulatedCycles = m.clock.PacedCycles = 0;
    m.clock.Pacing = false;
    while (m.speaker.ready[0].load() == 0)
        RunSlice(m);
    std::vector<int> levels = Levels(0);
    std::vector<int> rises; // samples where the level goes up through the middle
    for (int i = 1; i < SpkSamples; i++)
        if (levels[i - 1] < 4 && levels[i] >= 4) rises.push_back(i);
    ASSERT_GE(rises.size(), 20u);
    double periods = static_cast<double>(rises.size() - 1);
    // About 22 whole periods of 43.2 samples lie between the first and the last rise. One sample
    // of error at the ends shifts the result by about 1 Hz, so the tolerance of 2 Hz still tells
    // 1,020.5 from 1,000.
    double hertz = periods * 44100.0 / (rises.back() - rises.front());
    EXPECT_NEAR(hertz, 1020.5, 2.0);
}

} // namespace
