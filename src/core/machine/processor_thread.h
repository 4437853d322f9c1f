// The processor's clock: slices, paced to real time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/machine/cpu.h"

#include "core/platform/threads.h" // real_time_clock_usecs

struct Machine;

// Sleeps up to the time given, or until WakeMachine.
void SleepUnlessWoken(Machine& m, int64_t microseconds);

// The ][+'s own clock: the 14.31818 MHz crystal (315/22 MHz) makes a line of 912 ticks and 65
// cycles, so 315 / 22 x 65 / 912 MHz = 1,020,484.45 cycles a second. At a speed of S kHz, a ms
// holds S x NativeRateNumerator / NativeRateDenominator cycles.
constexpr int64_t NativeRateNumerator = 315 * 65;   // 20475
constexpr int64_t NativeRateDenominator = 22 * 912; // 20064

// The processor's clock: speed, cycle counters and pacing to real time.
struct ProcessorClock {
    // kHz as the setting says it: 1000 is the native rate, the others scale from it.
    std::atomic<int32_t> Speed{1000};
    std::atomic<int32_t> CyclesPerSlice{2000}; // 2 x Speed
    std::atomic<int64_t> EmulatedCycles{0};
    std::atomic<int64_t> PacedCycles{0};
    // Every cycle run, never set back (EmulatedCycles starts again at a power cycle and a restored
    // session): what a speed is measured by.
    std::atomic<int64_t> RunCycles{0};
    std::atomic<int64_t> StartUs{0}; // the pacing clock's time at emulated time 0

    // Off: slices run back to back without sleeping.
    std::atomic<bool> Pacing{true};
    // The clock and the sleep of the pacing, replaceable for tests.
    int64_t (*PacingClockUsecs)() = platform::real_time_clock_usecs;
    // (the default sleep ends early when the machine is woken: a command is waiting)
    void (*PacingSleep)(Machine& m, int64_t microseconds) = SleepUnlessWoken;
    // A device's rule for running unpaced, asked on the processor thread (Turbodisk sets it: a
    // disk spins). While it holds, a slice does not advance the pacing counter, so the speaker
    // plays nothing (a recording still takes its sound), and does not wait for real time;
    // pacing goes on from the time the slice ends.
    std::atomic<bool (*)(Machine&)> UnpacedRule{nullptr};
    // The user's full speed: every slice runs unpaced, as under the rule above.
    std::atomic<bool> FullSpeed{false};
    // The cycles the last slice ran, all of them, whether paced, unpaced or pulled back by
    // Turbodisk's disk accesses (the processor thread's).
    int64_t SliceCycles = 0;

    // The pacing's sleep ends early when woken (a command for the emulation thread).
    std::mutex wakeLock;
    std::condition_variable wakeSignal;
    bool wakeRequested = false;
};

void WakeMachine(Machine& m);
void ClearMachineWake(Machine& m);

// Cycles in a ms of emulated time at the set speed (1020.484 at 1000 kHz).
double CyclesPerMs(const Machine& m);
// The cycles of `ms` ms, and the microseconds of `cycles`, at the set speed.
int64_t CyclesForMs(const Machine& m, int64_t ms);
int64_t MicrosecondsForCycles(const Machine& m, int64_t cycles);
// Cycles a second at the native rate, whatever the speed (what the cassette is timed by).
constexpr double NativeCyclesPerSecond = 1e6 * NativeRateNumerator / NativeRateDenominator;

// The pacing's clock in microseconds.
int64_t NowUs(const Machine& m);
bool SliceUnpaced(Machine& m);

// One slice with the devices' work after it, then `work` (the screen refresh: shown before the
// wait), then the pacing's wait; the slice ends early at the cycle count `until` (at the first
// instruction that reaches it).
void RunSlice(Machine& m, int64_t until = INT64_MAX,
              const std::function<void(Machine&)>& work = {});
// Sleeps while emulated time is ahead of real time.
void PaceToRealTime(Machine& m);

// Power-on: the cycle counters from zero, then the Reset key.
void InitCPU(Machine& m);
// The Reset key: the processor's reset and every device's.
void ResetMachine(Machine& m);

// Sets Speed (out of 1..8000 it becomes 1000) and CyclesPerSlice, and re-anchors StartUs.
void SetSpeed(Machine& m, int32_t speed);
// StartUs = now - emulated time, so that pacing neither bursts nor waits.
void AnchorStartTime(Machine& m);

int MagicSpeed(int position);
int InvMagicSpeed(int speed);
