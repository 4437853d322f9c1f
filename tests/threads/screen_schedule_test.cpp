#include <gtest/gtest.h>

#include <atomic>

#include "../video_fixture.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "core/video/screen_schedule.h"

namespace {

// The emulation thread runs INC $0400 / INC $2000 / JMP $0200 and refreshes the screen.
class ScreenScheduleTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        const uint8_t program[] = {0xEE, 0x00, 0x04, 0xEE, 0x00, 0x20, 0x4C, 0x00, 0x02};
        std::memcpy(m.memory.ram + 0x200, program, sizeof program);
        m.clock.Pacing = true;
        InitCPU(m);
        m.cpu.PC = 0x200;
        Refresh(); // the screen drawn once: the copies that follow show the program's writes
        emulation.SetSliceWork(RefreshIfDue);
        emulation.SetIdleWork(RefreshHeld, RefreshPeriodUs);
    }
    void TearDown() override {
        emulation.Stop();
        VideoTest::TearDown();
    }

    // Waits (up to 5 s) until the view has had `count` copies.
    void WaitForCopies(int count) {
        for (int i = 0; i < 500 && view.Copies() < count; i++)
            platform::snooze(10000);
    }

    Emulation emulation{m};
};

TEST_F(ScreenScheduleTest, RefreshesWhileTheProgramWritesAndNotWhileHeldUnchanged) {
    view.TakeLastCopy();
    emulation.Start();
    emulation.SetRunning(true);
    WaitForCopies(3);
    EXPECT_GE(view.Copies(), 3);
    EXPECT_EQ(view.TakeLastCopy(), (platform::Rect{0, 0, 6, 7})) << "only the changing cell";
    emulation.SetRunning(false);
    // No flashing code on the page ($40-$7F): every 16th refresh would redraw it.
    ChangeMachine(m, [](Machine& m) { WriteBus(m, 0x0400, 0xA0); });
    platform::snooze(40000); // the last writes are drawn by the first idle refresh
    int copies = view.Copies();
    platform::snooze(60000); // three refresh periods
    EXPECT_EQ(view.Copies(), copies) << "a held machine with nothing changed copies nothing";
    ChangeMachine(m, [this](Machine& m) {
        VideoUpdate(m);
        EXPECT_TRUE(CellShowsGlyph(0, 0, 0xA0));
    });
}

TEST_F(ScreenScheduleTest, AModeChangeFromAnotherThreadIsDrawnWholeByTheEmulationThread) {
    SetModes(1, 0, 0, 1);
    emulation.Start();
    emulation.SetRunning(true);
    for (int i = 0; i < 60; i++) {
        ChangeMachine(m, [i](Machine& m) { // the colours change between two slices
            m.video.DisplayModel = i % 6;
            InitDisplay(m);
        });
        GraphicModeUpdate(m); // a request from this thread
        platform::snooze(1000);
    }
    emulation.SetRunning(false);
    ChangeMachine(m, [this](Machine&) { view.TakeLastCopy(); });
    GraphicModeUpdate(m); // from this thread: only a request
    bool whole = false;
    for (int i = 0; i < 500 && !whole; i++) {
        platform::snooze(10000);
        ChangeMachine(m, [&](Machine&) {
            whole = view.TakeLastCopy() == platform::Rect{0, 0, 279, 191};
        });
    }
    EXPECT_TRUE(whole) << "the held machine's idle refresh drew the whole page";
    ChangeMachine(m, [](Machine& m) {
        EXPECT_EQ(m.video.CoLookup[4], m.video.CoViolet); // model 59 % 6 = 5
        EXPECT_EQ(m.video.CoLookup[27], m.video.CoBlack);
    });
}

// A window that never lets the refresh in.
class BusyWindow : public DirtyRectRecorder {
  public:
    bool LockWindow(int64_t timeout_us) override {
        attempts++;
        if (timeout_us > longestWait) longestWait = timeout_us;
        return false;
    }
    std::atomic<int> attempts{0};
    std::atomic<int64_t> longestWait{0};
};

TEST_F(ScreenScheduleTest, ABusyWindowIsNeverWaitedForAndTriedAgain) {
    BusyWindow busy;
    SetScreenView(m, &busy);
    emulation.Start();
    emulation.SetRunning(true);
    while (busy.attempts.load() < 3)
        platform::snooze(1000);
    emulation.Stop();
    EXPECT_EQ(busy.longestWait.load(), 0) << "the window's holder may be waiting for a command";
    EXPECT_EQ(busy.Copies(), 0);
    SetScreenView(m, nullptr);
}

} // namespace
