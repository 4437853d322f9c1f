#include "machine/processor_thread.h"

#include "machine/cpu.h"
#include "machine/devices.h"
#include "platform/threads.h"



namespace {

constexpr int64_t CatchUpLimitMs = 500000;


int64_t NowMs() {
    return m.clock.PacingClockUsecs() / 1000;
}

int64_t EmulatedMs() {
    return m.clock.TimCycles.load(std::memory_order_relaxed) / m.clock.Speed.load(std::memory_order_relaxed);
}

bool HoldReached() {
    if (m.clock.SimCycles.load(std::memory_order_relaxed) >= m.clock.holdTarget.load(std::memory_order_acquire))
        return true;
    bool (*condition)() = m.clock.holdCondition.load(std::memory_order_acquire);
    return condition && condition();
}

} // namespace

void AnchorStartTime() {
    m.clock.StartTime.store(NowMs() - EmulatedMs(), std::memory_order_relaxed);
}

void SetSpeed(int32_t speed) {
    if (speed < 1 || speed > 8000) speed = 1000;
    m.clock.Speed.store(speed, std::memory_order_relaxed);
    m.clock.LoopCycles.store(2 * speed, std::memory_order_relaxed);
    AnchorStartTime();
}

namespace {
void ServePauseRequest() {
    if (!m.clock.StopReq.load(std::memory_order_acquire)) return;
    // The acknowledgement is renewed on every turn: a resume followed at once by a new pause
    // clears it while this thread still waits here.
    while (m.clock.StopReq.load(std::memory_order_acquire)) {
        m.clock.StopAck.store(1, std::memory_order_release);
        platform::snooze(1000);
    }
    m.clock.StopAck.store(0, std::memory_order_release);
}
} // namespace

void PausePoint() {
    ServePauseRequest();
    if (!HoldReached()) return;
    m.clock.heldSinceMs.store(NowMs(), std::memory_order_relaxed);
    m.clock.held.store(true, std::memory_order_release);
    m.clock.held.notify_all();
    // A pause requested while held is served here; the hold goes on after it.
    while (m.clock.held.load(std::memory_order_acquire)) {
        platform::block_until([] {
            return !m.clock.held.load(std::memory_order_acquire) || m.clock.StopReq.load(std::memory_order_acquire);
        });
        ServePauseRequest();
    }
}

void PaceToRealTime() {
    int64_t now = NowMs() - m.clock.StartTime.load(std::memory_order_relaxed);
    int64_t emu = EmulatedMs();
    if (emu - CatchUpLimitMs > now) {
        m.clock.TimCycles.store(now * m.clock.Speed.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return;
    }
    while (emu > now) {
        m.clock.PacingSleep(20000);
        now = NowMs() - m.clock.StartTime.load(std::memory_order_relaxed);
        emu = EmulatedMs();
    }
}

bool SliceUnpaced() {
    bool (*rule)() = m.clock.UnpacedRule.load(std::memory_order_relaxed);
    return rule && rule();
}

void ProcessorStep() {
    int64_t before = m.clock.TimCycles.load(std::memory_order_relaxed);
    CPU();
    bool unpaced = SliceUnpaced();
    if (unpaced) m.clock.TimCycles.store(before, std::memory_order_relaxed);
    DevicesAfterSlice(m.clock.TimCycles.load(std::memory_order_relaxed) - before);
    platform::safe_point();
    PausePoint();
    if (unpaced)
        AnchorStartTime();
    else if (m.clock.Pacing.load(std::memory_order_relaxed))
        PaceToRealTime();
}

int32_t CPUTask(void*) {
    PausePoint(); // a hold set before the start takes effect before the first slice
    for (;;)
        ProcessorStep();
}

int SwitchCPU(bool run) {
    if (m.clock.Pause.load() != run) return 0;
    platform::thread_id thread = m.clock.ThreadCPU.load();
    if (thread == 0) return 1;
    if (run) {
        m.clock.StopReq.store(0);
        m.clock.StopAck.store(0);
        AnchorStartTime();
        platform::resume_thread(thread);
        m.clock.Pause.store(0);
        return 0;
    }
    platform::resume_thread(thread);
    m.clock.StopAck.store(0);
    m.clock.StopReq.store(1);
    platform::wake_thread(thread); // in case it waits at a hold
    while (!m.clock.StopAck.load())
        platform::snooze(500);
    platform::suspend_thread(thread);
    m.clock.Pause.store(1);
    return 0;
}

namespace {
void ResetMachine() {
    ResetProcessor();
    ResetDevices();
}
} // namespace

void InitCPU() {
    m.clock.SimCycles.store(0);
    m.clock.TimCycles.store(0);
    m.clock.StartTime.store(NowMs());
    SwitchCPU(false);
    ResetMachine();
    SwitchCPU(true);
}

void InterCPU(int type) {
    SwitchCPU(false);
    if (type == 1) ResetMachine();
    SwitchCPU(true);
}

void HoldAt(int64_t cycles, bool (*condition)()) {
    m.clock.holdCondition.store(condition, std::memory_order_release);
    m.clock.holdTarget.store(cycles, std::memory_order_release);
}

void ReleaseHold() {
    // The time spent held does not count, and a lead the disk accelerator won is kept.
    if (m.clock.held.load(std::memory_order_acquire))
        m.clock.StartTime.fetch_add(NowMs() - m.clock.heldSinceMs.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
    m.clock.held.store(false, std::memory_order_release);
    platform::thread_id thread = m.clock.ThreadCPU.load();
    platform::resume_thread(thread);
    platform::wake_thread(thread);
}

void RunToHold() {
    ReleaseHold();
    m.clock.held.wait(false, std::memory_order_acquire);
}

bool IsHeld() {
    return m.clock.held.load(std::memory_order_acquire);
}
