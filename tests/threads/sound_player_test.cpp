#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../sound_fixtures.h"
#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/platform/alert.h"
#include "core/platform/threads.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"
#include "test_support.h"

namespace {

// SDL with the given audio driver and a private runtime directory.
class SoundDeviceTest : public MachineTest {
  protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        alerts.clear();
        platform::SetAlertHandler(RecordAlert);
        platform::SetNoticeHandler(RecordNotice);
    }
    void TearDown() override {
        ClearSound(m);
        unsetenv("SDL_AUDIODRIVER");
        platform::SetAlertHandler(nullptr);
        platform::SetNoticeHandler(nullptr);
    }

    // Records 0.6 s of a program clicking the speaker, through the driver's player.
    void RecordClicks(const char* driver);

    // Waits (up to ten seconds) until the player has called back `count` more times.
    bool WaitForCallbacks(uint32_t count) {
        uint32_t target = m.speaker.underruns.load() + count;
        for (int i = 0; i < 1000 && m.speaker.underruns.load() < target; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m.speaker.underruns.load() >= target;
    }

    TempDir runtime;
};

TEST_F(SoundDeviceTest, DummyDeviceCallsBackAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    InitSound(m);
    ASSERT_TRUE(m.speaker.playing.load());
    EXPECT_TRUE(alerts.empty());
    // Nothing is produced: every callback is an underrun and steps the ring by two.
    EXPECT_TRUE(WaitForCallbacks(3));
    ClearSound(m);
    EXPECT_FALSE(m.speaker.playing.load());
    uint32_t after = m.speaker.underruns.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m.speaker.underruns.load(), after) << "no callback after the stop";
    EXPECT_EQ(m.speaker.nextPlayed.load() % 2, 0);
}

// A recording follows emulated time: the device's callbacks, which find nothing played (the
// processor stands), add nothing to it, and it ends as a complete file.
TEST_F(SoundDeviceTest, RecordingWhileTheDevicePlaysNothingEndsWithACompleteEmptyFile) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    InitSound(m);
    ASSERT_TRUE(m.speaker.playing.load());
    std::string path = runtime.File("rec.wav");
    testing::internal::CaptureStdout();
    ASSERT_EQ(SaveTape(m, path), 0);
    EXPECT_TRUE(WaitForCallbacks(3));
    EXPECT_EQ(StopSaveTape(m), 0);
    testing::internal::GetCapturedStdout();
    AudioData data = ReadAudioFile(path);
    EXPECT_EQ(data.rate, 44100);
    EXPECT_EQ(data.samples.size(), 0u);
}

// The emulation thread clicks the speaker at real-time pace and records it; SDL's thread plays.
// Without a device there is one notice, and the machine, silent, still records what it plays.
TEST_F(SoundDeviceTest, TheEmulationThreadFeedsTheRecordingWithOrWithoutADevice) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        alerts.clear();
        RecordClicks(driver);
        bool device = std::string(driver) == "dummy";
        if (device) {
            EXPECT_EQ(alerts, std::vector<std::string>{});
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].rfind("notice|Sound is off: no sound device could be opened", 0),
                      0u)
                << alerts[0];
        }
    }
}

void SoundDeviceTest::RecordClicks(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    const uint8_t program[] = {0xA2, 0xB0, 0xCA, 0xD0, 0xFD, 0xAD, 0x30, 0xC0, 0x4C, 0x00, 0x02};
    std::memcpy(m.memory.ram + 0x200, program, sizeof program);
    m.memory.rom[0xFFFC - 0xC000] = 0x00; // reset vector: $0200
    m.memory.rom[0xFFFD - 0xC000] = 0x02;
    m.clock.Pacing = true;
    InitSound(m);
    ASSERT_TRUE(m.speaker.playing.load());
    std::string path = runtime.File("clicks.wav");
    testing::internal::CaptureStdout();
    ASSERT_EQ(SaveTape(m, path), 0);
    InitCPU(m);
    {
        Emulation emulation(m);
        emulation.Start();
        emulation.SetRunning(true);
        platform::snooze(600000);
    }
    ClearSound(m);
    EXPECT_EQ(StopSaveTape(m), 0);
    testing::internal::GetCapturedStdout();
    AudioData data = ReadAudioFile(path);
    int crossings = 0;
    for (size_t i = 1; i < data.samples.size(); i++)
        crossings += (data.samples[i - 1] > 0) != (data.samples[i] > 0);
    EXPECT_GT(crossings, 100) << "a 563 Hz square wave, " << data.samples.size() << " samples";
}

// WriteTape from one thread while another stops the recording: the file is closed only once no
// write is under way.
using TapeRecordingThreads = MachineTest;

TEST_F(TapeRecordingThreads, StopWaitsForTheWriteInProgress) {
    TempDir dir;
    for (int round = 0; round < 20; round++) {
        std::string path = dir.File("rec" + std::to_string(round) + ".wav");
        testing::internal::CaptureStdout();
        ASSERT_EQ(SaveTape(m, path), 0);
        std::atomic<bool> started{false};
        std::thread writer([&] {
            std::vector<float> samples(SpkSamples, 0.2f);
            for (int i = 0; i < 200; i++) {
                WriteTape(m, samples.data());
                started.store(true);
            }
        });
        while (!started.load())
            std::this_thread::yield();
        EXPECT_EQ(StopSaveTape(m), 0);
        writer.join();
        testing::internal::GetCapturedStdout();
        AudioData data = ReadAudioFile(path);
        ASSERT_EQ(data.rate, 44100);
        EXPECT_GE(data.samples.size(), 1u * SpkSamples);
        EXPECT_EQ(data.samples.size() % SpkSamples, 0u);
    }
}

} // namespace
