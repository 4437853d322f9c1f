// The processor's clock: slices, paced to real time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/machine/cpu.h"

#include "core/platform/threads.h" // real_time_clock_usecs

struct Machine;

// Sleeps up to the time given, or until WakeMachine.
void SleepUnlessWoken(Machine& m, int64_t microseconds);

// The processor's clock: speed, cycle counters and pacing to real time.
struct ProcessorClock {
    std::atomic<int32_t> Speed{1000};      // kHz
    std::atomic<int32_t> LoopCycles{2000}; // 2 x Speed
    std::atomic<int64_t> SimCycles{0};
    std::atomic<int64_t> TimCycles{0};
    std::atomic<int64_t> StartTime{0}; // ms

    // Off: slices run back to back without sleeping.
    std::atomic<bool> Pacing{true};
    // The clock and the sleep of the pacing, replaceable for tests.
    int64_t (*PacingClockUsecs)() = platform::real_time_clock_usecs;
    // (the default sleep ends early when the machine is woken: a command is waiting)
    void (*PacingSleep)(Machine& m, int64_t microseconds) = SleepUnlessWoken;
    // A device's rule for running unpaced, asked on the processor thread (Turbodisk sets it: a
    // disk spins). While it holds, a slice does not advance the pacing counter, so the speaker
    // emits nothing, and does not wait for real time; pacing goes on from the time the slice
    // ends.
    std::atomic<bool (*)(Machine&)> UnpacedRule{nullptr};
    // The user's full speed: every slice runs unpaced, as under the rule above.
    std::atomic<bool> FullSpeed{false};

    // The pacing's sleep ends early when woken (a command for the emulation thread).
    std::mutex wakeLock;
    std::condition_variable wakeSignal;
    bool wakeRequested = false;
};

void WakeMachine(Machine& m);
void ClearMachineWake(Machine& m);

// The pacing's clock in ms.
int64_t NowMs(const Machine& m);
bool SliceUnpaced(Machine& m);

// One slice with the devices' work after it, then the pacing's wait.
void RunSlice(Machine& m);
// Sleeps while emulated time is ahead of real time.
void PaceToRealTime(Machine& m);

// Power-on: the cycle counters from zero, then the Reset key.
void InitCPU(Machine& m);
// The Reset key: the processor's reset and every device's.
void ResetMachine(Machine& m);

// Sets Speed (out of 1..8000 it becomes 1000) and LoopCycles, and re-anchors StartTime.
void SetSpeed(Machine& m, int32_t speed);
// StartTime = now - emulated ms, so that pacing neither bursts nor waits.
void AnchorStartTime(Machine& m);

int MagicSpeed(int position);
int InvMagicSpeed(int speed);
