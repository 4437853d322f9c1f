/*
 * Runs the processor in slices and keeps emulated time level with real time. A slice advances the
 * cycle counters, the devices then work on the cycles it added, and pacing sleeps while TimCycles
 * divided by Speed is ahead of the time since StartTime. RunSlice does this on a caller's thread;
 * CPUTask repeats it on a thread of its own, with a pause point between slice and pacing. There
 * the StopReq and StopAck pair serves pauses, and held serves runs up to a cycle target or
 * condition.
 */
#include "machine/processor_thread.h"

#include "machine/cpu.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "platform/threads.h"

int64_t NowMs(const Machine& m) {
    return m.clock.PacingClockUsecs() / 1000;
}

void SleepUnlessWoken(Machine& m, int64_t microseconds) {
    std::unique_lock held(m.clock.wakeLock);
    // The flag is tested before sleeping, so a wake that came earlier ends the sleep at once.
    m.clock.wakeSignal.wait_for(held, std::chrono::microseconds(microseconds),
                                [&m] { return m.clock.wakeRequested; });
}

void WakeMachine(Machine& m) {
    {
        std::lock_guard guard(m.clock.wakeLock);
        m.clock.wakeRequested = true;
    }
    m.clock.wakeSignal.notify_all();
}

void ClearMachineWake(Machine& m) {
    std::lock_guard guard(m.clock.wakeLock);
    m.clock.wakeRequested = false;
}

namespace {

bool Woken(Machine& m) {
    std::lock_guard guard(m.clock.wakeLock);
    return m.clock.wakeRequested;
}

constexpr int64_t CatchUpLimitMs = 500000;

// Speed in kHz is also cycles per millisecond: 3000000 cycles at 1000 make 3000 ms.
int64_t EmulatedMs(const Machine& m) {
    return m.clock.TimCycles.load(std::memory_order_relaxed) /
           m.clock.Speed.load(std::memory_order_relaxed);
}

bool HoldReached(Machine& m) {
    if (m.clock.SimCycles.load(std::memory_order_relaxed) >=
        m.clock.holdTarget.load(std::memory_order_acquire))
        return true;
    bool (*condition)(Machine&) = m.clock.holdCondition.load(std::memory_order_acquire);
    return condition && condition(m);
}

bool Quitting(const Machine& m) {
    return m.clock.quit.load(std::memory_order_acquire);
}

} // namespace

void AnchorStartTime(Machine& m) {
    // With now at 10000 and 4000 ms emulated, StartTime becomes 6000, so the elapsed time is 4000
    // as well and the lead is zero.
    m.clock.StartTime.store(NowMs(m) - EmulatedMs(m), std::memory_order_relaxed);
}

void SetSpeed(Machine& m, int32_t speed) {
    if (speed < 1 || speed > 8000) speed = 1000;
    m.clock.Speed.store(speed, std::memory_order_relaxed);
    // A slice lasts 2 ms of emulated time at any speed.
    m.clock.LoopCycles.store(2 * speed, std::memory_order_relaxed);
    // EmulatedMs divides the whole count by the new speed: 4000000 cycles are 4000 ms at 1000 but
    // 2000 ms at 2000. Without a new anchor the pacing would see that jump.
    AnchorStartTime(m);
}

namespace {
void ServePauseRequest(Machine& m) {
    if (!m.clock.StopReq.load(std::memory_order_acquire)) return;
    // The acknowledgement is renewed on every turn: a resume followed at once by a new pause
    // clears it while this thread still waits here.
    while (m.clock.StopReq.load(std::memory_order_acquire) && !Quitting(m)) {
        m.clock.StopAck.store(1, std::memory_order_release);
        platform::snooze(1000);
    }
    m.clock.StopAck.store(0, std::memory_order_release);
}
} // namespace

void PausePoint(Machine& m) {
    ServePauseRequest(m);
    if (Quitting(m) || !HoldReached(m)) return;
    // The time is stored before held is released, so ReleaseHold reads the right start once it
    // sees held set.
    m.clock.heldSinceMs.store(NowMs(m), std::memory_order_relaxed);
    m.clock.held.store(true, std::memory_order_release);
    // This wakes a RunToHold waiting for the flag.
    m.clock.held.notify_all();
    // A pause requested while held is served here; the hold goes on after it.
    while (m.clock.held.load(std::memory_order_acquire) && !Quitting(m)) {
        platform::block_until([&m] {
            return !m.clock.held.load(std::memory_order_acquire) ||
                   m.clock.StopReq.load(std::memory_order_acquire) || Quitting(m);
        });
        ServePauseRequest(m);
    }
}

void PaceToRealTime(Machine& m) {
    int64_t now = NowMs(m) - m.clock.StartTime.load(std::memory_order_relaxed);
    int64_t emu = EmulatedMs(m);
    if (emu - CatchUpLimitMs > now) {
        // A lead of more than 500000 ms is not slept off; the counter is set back to real time.
        m.clock.TimCycles.store(now * m.clock.Speed.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
        return;
    }
    // A command waiting ends the wait: the next slice's wait makes up for it.
    while (emu > now && !Quitting(m) && !Woken(m)) {
        // The wait goes in naps of 20 ms at most, and both times are read again after it, so a
        // changed speed or anchor counts.
        m.clock.PacingSleep(m, 20000);
        now = NowMs(m) - m.clock.StartTime.load(std::memory_order_relaxed);
        emu = EmulatedMs(m);
    }
}

bool SliceUnpaced(Machine& m) {
    bool (*rule)(Machine&) = m.clock.UnpacedRule.load(std::memory_order_relaxed);
    return rule && rule(m);
}

namespace {
// The slice and the devices' work after it; whether it ran unpaced.
bool Slice(Machine& m) {
    int64_t before = m.clock.TimCycles.load(std::memory_order_relaxed);
    CPU(m);
    bool unpaced = SliceUnpaced(m);
    // An unpaced slice leaves the pacing counter as it was: 12000 goes back to 10000, and the
    // devices are told of 0 cycles.
    if (unpaced) m.clock.TimCycles.store(before, std::memory_order_relaxed);
    DevicesAfterSlice(m, m.clock.TimCycles.load(std::memory_order_relaxed) - before);
    return unpaced;
}

void Pace(Machine& m, bool unpaced) {
    if (unpaced)
        AnchorStartTime(m);
    else if (m.clock.Pacing.load(std::memory_order_relaxed))
        PaceToRealTime(m);
}
} // namespace

void RunSlice(Machine& m) {
    Pace(m, Slice(m));
}

void ProcessorStep(Machine& m) {
    bool unpaced = Slice(m);
    platform::safe_point();
    PausePoint(m);
    Pace(m, unpaced);
}

int32_t CPUTask(void* machine) {
    Machine& m = *static_cast<Machine*>(machine);
    PausePoint(m); // a hold set before the start takes effect before the first slice
    while (!Quitting(m))
        ProcessorStep(m);
    return 0;
}

void StartProcessorThread(Machine& m) {
    // An earlier StopProcessorThread leaves quit set, which would end the new thread at once.
    m.clock.quit.store(false);
    platform::thread_id thread = platform::spawn_thread(CPUTask, "Tarvelin CPU6502", 10, &m);
    m.clock.ThreadCPU.store(thread);
    platform::resume_thread(thread);
}

void StopProcessorThread(Machine& m) {
    // The exchange takes the id, so a second stop finds 0 and returns.
    platform::thread_id thread = m.clock.ThreadCPU.exchange(0);
    if (!thread) return;
    m.clock.quit.store(true, std::memory_order_release);
    // Quit is set first; the resume then frees a suspended thread and the wake one waiting at a
    // hold, and both find it set.
    platform::resume_thread(thread);
    platform::wake_thread(thread);
    platform::wait_for_thread(thread, nullptr);
    m.clock.held.store(false);
    m.clock.Pause = 0;
    m.clock.StopReq = 0;
    m.clock.StopAck = 0;
}

// Returns 1 when there is no thread to switch, and 0 otherwise, also when the machine is already
// in the state asked.
int SwitchCPU(Machine& m, bool run) {
    if (m.clock.Pause.load() != run) return 0;
    platform::thread_id thread = m.clock.ThreadCPU.load();
    if (thread == 0) return 1;
    if (run) {
        m.clock.StopReq.store(0);
        m.clock.StopAck.store(0);
        AnchorStartTime(m);
        platform::resume_thread(thread);
        m.clock.Pause.store(0);
        return 0;
    }
    platform::resume_thread(thread);
    m.clock.StopAck.store(0);
    m.clock.StopReq.store(1);
    platform::wake_thread(thread); // in case it waits at a hold
    // The acknowledgement comes from the pause point, so the thread is suspended between slices
    // and not in the middle of one.
    while (!m.clock.StopAck.load())
        platform::snooze(500);
    platform::suspend_thread(thread);
    m.clock.Pause.store(1);
    return 0;
}

namespace {
void ResetMachine(Machine& m) {
    ResetProcessor(m);
    ResetDevices(m);
}
} // namespace

void InitCPU(Machine& m) {
    m.clock.SimCycles.store(0);
    m.clock.TimCycles.store(0);
    m.clock.StartTime.store(NowMs(m));
    SwitchCPU(m, false);
    ResetMachine(m);
    SwitchCPU(m, true);
}

// Type 1 resets the machine; other values just pause and resume, which anchors the pacing anew.
void InterCPU(Machine& m, int type) {
    SwitchCPU(m, false);
    if (type == 1) ResetMachine(m);
    SwitchCPU(m, true);
}

void HoldAt(Machine& m, int64_t cycles, bool (*condition)(Machine&)) {
    // The condition goes in before the target: HoldReached loads the target first, so when it sees
    // the new one it also sees the condition that belongs to it.
    m.clock.holdCondition.store(condition, std::memory_order_release);
    m.clock.holdTarget.store(cycles, std::memory_order_release);
}

// If the target or condition still holds, the processor runs one more slice and is held again.
void ReleaseHold(Machine& m) {
    // The time spent held does not count, and a lead the disk accelerator won is kept.
    if (m.clock.held.load(std::memory_order_acquire))
        m.clock.StartTime.fetch_add(NowMs(m) - m.clock.heldSinceMs.load(std::memory_order_relaxed),
                                    std::memory_order_relaxed);
    m.clock.held.store(false, std::memory_order_release);
    platform::thread_id thread = m.clock.ThreadCPU.load();
    platform::resume_thread(thread);
    platform::wake_thread(thread);
}

void RunToHold(Machine& m) {
    ReleaseHold(m);
    m.clock.held.wait(false, std::memory_order_acquire);
}

bool IsHeld(Machine& m) {
    return m.clock.held.load(std::memory_order_acquire);
}
