/*
 * Checks the video thread against a processor thread that keeps writing to screen memory: what it
 * copies to the view, mode changes made meanwhile, and a window that refuses it. The fixture
 * starts only the processor thread; each test sets up its view or modes first and then starts the
 * video thread. Teardown stops the video thread before the processor thread it draws from.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "../video_fixture.h"
#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"
#include "video/video_thread.h"

namespace {

// The processor runs INC $0400 / INC $2000 / JMP $0200 on its thread.
class VideoThreadTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        const uint8_t program[] = {0xEE, 0x00, 0x04, 0xEE, 0x00, 0x20, 0x4C, 0x00, 0x02};
        std::memcpy(m.MEM + 0x200, program, sizeof program);
        m.clock.Pacing = true;
        InitCPU(m);
        m.cpu.GrPC = 0x200;
        StartProcessorThread(m);
    }
    void TearDown() override {
        // The tests stop the video thread themselves, so StopVideoThread must accept one that is
        // already stopped.
        StopVideoThread(m);
        StopProcessorThread(m);
        VideoTest::TearDown();
    }

    // Waits (up to 5 s) until the view has had `count` copies.
    void WaitForCopies(int count) {
        // Gives up without failing after 500 naps of 10 ms, so a caller that depends on the copies
        // checks the count itself.
        for (int i = 0; i < 500 && view.Copies() < count; i++)
            platform::snooze(10000);
    }
};

TEST_F(VideoThreadTest, RefreshesWhileTheProcessorWritesAndStops) {
    view.TakeLastCopy();
    StartVideoThread(m);
    WaitForCopies(3);
    EXPECT_GE(view.Copies(), 3);
    platform::Rect last = view.TakeLastCopy();
    // The corners are inclusive: 0 to 6 by 0 to 7 is one cell of 7 by 8 pixels, the one at $0400.
    EXPECT_EQ(last, (platform::Rect{0, 0, 6, 7})) << "only the changing text cell";
    StopVideoThread(m);
    EXPECT_EQ(m.video.ThreadVideo.load(), 0);
    // With the processor paused, $0400 cannot change between the drawing and the glyph check
    // below.
    SwitchCPU(m, false);
    int copies = view.Copies();
    platform::snooze(50000);
    EXPECT_EQ(view.Copies(), copies) << "no refresh after the stop";
    VideoUpdate(m); // the paused machine, drawn once more
    EXPECT_TRUE(CellShowsGlyph(0, 0, m.MEM[0x0400]));
    SwitchCPU(m, true);
}

TEST_F(VideoThreadTest, DisplayChangesFromAnotherThreadDoNotOverlapARefresh) {
    SetModes(1, 0, 0, 1);
    StartVideoThread(m);
    for (int i = 0; i < 60; i++) {
        m.video.DisplayModel = i % 6;
        InitDisplay(m);
        GraphicModeUpdate(m);
        platform::snooze(1000);
    }
    WaitForCopies(2);
    StopVideoThread(m);
    SwitchCPU(m, false);
    // Serves a request left over from the loop, so that the full redraw checked below comes from
    // the next GraphicModeUpdate.
    VideoUpdate(m);
    GraphicModeUpdate(m);
    EXPECT_EQ(m.RefMem[0x3000], 0) << "while the processor thread exists, the refresh marks";
    view.TakeLastCopy();
    VideoUpdate(m);
    EXPECT_EQ(view.TakeLastCopy(), (platform::Rect{0, 0, 279, 191}));
    EXPECT_EQ(m.video.CoLookup[4], m.video.CoViolet); // model 59 % 6 = 5
    EXPECT_EQ(m.video.CoLookup[27], m.video.CoBlack);
    SwitchCPU(m, true);
}

// A window that never lets the video thread in.
class BusyWindow : public DirtyRectRecorder {
  public:
    // Uses up the whole timeout before refusing, as a lock held by someone else would. It runs on
    // the video thread, hence the atomic counter.
    bool LockWindow(int64_t timeout_us) override {
        attempts++;
        platform::snooze(timeout_us);
        return false;
    }
    std::atomic<int> attempts{0};
};

TEST_F(VideoThreadTest, BusyWindowSkipsRefreshesAndStillLetsTheThreadStop) {
    BusyWindow busy;
    SetScreenView(m, &busy);
    StartVideoThread(m);
    // A second attempt shows that a refused refresh is tried again.
    while (busy.attempts.load() < 2)
        platform::snooze(1000);
    int64_t start = platform::real_time_clock_usecs();
    StopVideoThread(m);
    EXPECT_LT(platform::real_time_clock_usecs() - start, 1'000'000);
    EXPECT_EQ(busy.Copies(), 0);
    // `busy` is a local, so the machine must let go of it before the test returns and teardown
    // runs.
    SetScreenView(m, nullptr);
}

} // namespace
