/*
 * Runs the processor in short slices and keeps emulated time level with real time. RunSlice runs
 * the processor, gives the devices the paced cycles that passed, does the caller's work, then
 * waits. The wait compares PacedCycles, turned into microseconds at the current speed, with the
 * time since StartUs, so whatever changes the speed or holds the counter back must anchor StartUs
 * again. Another thread can cut the wait short through the wake flag.
 */
#include "core/machine/processor_thread.h"

#include <algorithm>
#include <functional>

#include "core/machine/cpu.h"
#include "core/machine/devices.h"
#include "core/machine/machine.h"

int64_t NowUs(const Machine& m) {
    return m.clock.PacingClockUsecs();
}

double CyclesPerMs(const Machine& m) {
    return m.clock.Speed.load(std::memory_order_relaxed) *
           static_cast<double>(NativeRateNumerator) / NativeRateDenominator;
}

// The product is taken in 128 bits before the one division, which truncates: 1000 ms at speed 1000
// is 1000 x 1000 x 20475 / 20064 = 1,020,484 cycles.
int64_t CyclesForMs(const Machine& m, int64_t ms) {
    __int128 cycles = static_cast<__int128>(ms) * m.clock.Speed.load(std::memory_order_relaxed) *
                      NativeRateNumerator / NativeRateDenominator;
    return static_cast<int64_t>(cycles);
}

// Truncates as well, so a round trip can lose a microsecond: 1,020,484 cycles at speed 1000 come
// back as 999,999.
int64_t MicrosecondsForCycles(const Machine& m, int64_t cycles) {
    __int128 us = static_cast<__int128>(cycles) * NativeRateDenominator * 1000 /
                  (static_cast<__int128>(m.clock.Speed.load(std::memory_order_relaxed)) *
                   NativeRateNumerator);
    return static_cast<int64_t>(us);
}

// The flag is tested before waiting, so a wake that came earlier is not lost. It stays set until
// ClearMachineWake, and until then every such sleep returns at once.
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

constexpr int64_t CatchUpLimitUs = 500'000'000;

int64_t EmulatedUs(const Machine& m) {
    return MicrosecondsForCycles(m, m.clock.PacedCycles.load(std::memory_order_relaxed));
}

} // namespace

void AnchorStartTime(Machine& m) {
    m.clock.StartUs.store(NowUs(m) - EmulatedUs(m), std::memory_order_relaxed);
}

void SetSpeed(Machine& m, int32_t speed) {
    if (speed < 1 || speed > 8000) speed = 1000;
    m.clock.Speed.store(speed, std::memory_order_relaxed);
    m.clock.CyclesPerSlice.store(2 * speed, std::memory_order_relaxed);
    // Must follow the store of Speed: the same PacedCycles are worth a different time at the new
    // speed.
    AnchorStartTime(m);
}

namespace {
constexpr int64_t MinSleepUs = 8000;
} // namespace

void PaceToRealTime(Machine& m) {
    int64_t now = NowUs(m) - m.clock.StartUs.load(std::memory_order_relaxed);
    int64_t emu = EmulatedUs(m);
    // More than 500 seconds ahead, the counter is pulled back to real time instead of sleeping the
    // lead off.
    if (emu - CatchUpLimitUs > now) {
        m.clock.PacedCycles.store(CyclesForMs(m, now / 1000), std::memory_order_relaxed);
        return;
    }
    // Slices run on until the lead is worth a sleep (fewer wake-ups while idle), then it sleeps
    // for the lead exactly; a command waiting ends the wait (a key is taken at once), and the
    // next slice's wait makes up for it.
    if (emu - now < MinSleepUs) return;
    // Both times are read afresh after each sleep, since a sleep may end early or a replaced one
    // may not last as asked.
    while (emu > now && !Woken(m)) {
        m.clock.PacingSleep(m, emu - now);
        now = NowUs(m) - m.clock.StartUs.load(std::memory_order_relaxed);
        emu = EmulatedUs(m);
    }
}

bool SliceUnpaced(Machine& m) {
    if (m.clock.FullSpeed.load(std::memory_order_relaxed)) return true;
    bool (*rule)(Machine&) = m.clock.UnpacedRule.load(std::memory_order_relaxed);
    return rule && rule(m);
}

namespace {
// The slice and the devices' work after it; whether it ran unpaced.
bool Slice(Machine& m, int64_t until) {
    int64_t before = m.clock.PacedCycles.load(std::memory_order_relaxed);
    int64_t ranFrom = m.clock.EmulatedCycles.load(std::memory_order_relaxed);
    int64_t left = until - ranFrom;
    // At least 1 cycle is asked for even when `until` has already passed, so a call still makes
    // progress.
    CPU(m, static_cast<int32_t>(std::clamp<int64_t>(
               left, 1, m.clock.CyclesPerSlice.load(std::memory_order_relaxed))));
    bool unpaced = SliceUnpaced(m);
    m.clock.SliceCycles = m.clock.EmulatedCycles.load(std::memory_order_relaxed) - ranFrom;
    m.clock.RunCycles.store(m.clock.RunCycles.load(std::memory_order_relaxed) + m.clock.SliceCycles,
                            std::memory_order_relaxed);
    // Taking the slice's cycles back makes the difference passed to DevicesAfterSlice 0, while
    // EmulatedCycles and RunCycles keep them.
    if (unpaced) m.clock.PacedCycles.store(before, std::memory_order_relaxed);
    DevicesAfterSlice(m, m.clock.PacedCycles.load(std::memory_order_relaxed) - before);
    return unpaced;
}

void Pace(Machine& m, bool unpaced) {
    if (unpaced)
        AnchorStartTime(m);
    else if (m.clock.Pacing.load(std::memory_order_relaxed))
        PaceToRealTime(m);
}
} // namespace

void RunSlice(Machine& m, int64_t until, const std::function<void(Machine&)>& work) {
    bool unpaced = Slice(m, until);
    if (work) work(m);
    Pace(m, unpaced);
}

void ResetMachine(Machine& m) {
    ResetProcessor(m);
    ResetDevices(m);
    ForgetTypedAhead(m);
}

// The counters and StartUs are set together, so emulated and real time both start at 0; RunCycles
// is left as it is.
void InitCPU(Machine& m) {
    m.clock.EmulatedCycles.store(0);
    m.clock.PacedCycles.store(0);
    m.clock.StartUs.store(NowUs(m));
    ResetMachine(m);
}
