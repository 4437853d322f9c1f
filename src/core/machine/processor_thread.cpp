#include "core/machine/processor_thread.h"

#include "core/machine/cpu.h"
#include "core/machine/devices.h"
#include "core/machine/machine.h"

int64_t NowMs(const Machine& m) {
    return m.clock.PacingClockUsecs() / 1000;
}

void SleepUnlessWoken(Machine& m, int64_t microseconds) {
    std::unique_lock held(m.clock.wakeLock);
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

int64_t EmulatedMs(const Machine& m) {
    return m.clock.TimCycles.load(std::memory_order_relaxed) /
           m.clock.Speed.load(std::memory_order_relaxed);
}

} // namespace

void AnchorStartTime(Machine& m) {
    m.clock.StartTime.store(NowMs(m) - EmulatedMs(m), std::memory_order_relaxed);
}

void SetSpeed(Machine& m, int32_t speed) {
    if (speed < 1 || speed > 8000) speed = 1000;
    m.clock.Speed.store(speed, std::memory_order_relaxed);
    m.clock.LoopCycles.store(2 * speed, std::memory_order_relaxed);
    AnchorStartTime(m);
}

void PaceToRealTime(Machine& m) {
    int64_t now = NowMs(m) - m.clock.StartTime.load(std::memory_order_relaxed);
    int64_t emu = EmulatedMs(m);
    if (emu - CatchUpLimitMs > now) {
        m.clock.TimCycles.store(now * m.clock.Speed.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
        return;
    }
    // A command waiting ends the wait: the next slice's wait makes up for it.
    while (emu > now && !Woken(m)) {
        m.clock.PacingSleep(m, 20000);
        now = NowMs(m) - m.clock.StartTime.load(std::memory_order_relaxed);
        emu = EmulatedMs(m);
    }
}

bool SliceUnpaced(Machine& m) {
    if (m.clock.FullSpeed.load(std::memory_order_relaxed)) return true;
    bool (*rule)(Machine&) = m.clock.UnpacedRule.load(std::memory_order_relaxed);
    return rule && rule(m);
}

namespace {
// The slice and the devices' work after it; whether it ran unpaced.
bool Slice(Machine& m) {
    int64_t before = m.clock.TimCycles.load(std::memory_order_relaxed);
    CPU(m);
    bool unpaced = SliceUnpaced(m);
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

void ResetMachine(Machine& m) {
    ResetProcessor(m);
    ResetDevices(m);
    ForgetTypedAhead(m);
}

void InitCPU(Machine& m) {
    m.clock.SimCycles.store(0);
    m.clock.TimCycles.store(0);
    m.clock.StartTime.store(NowMs(m));
    ResetMachine(m);
}
