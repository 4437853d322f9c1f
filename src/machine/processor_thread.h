// The processor thread: slices back to back, paced to real time, with the pause handshake.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "machine/cpu.h"

#include "platform/threads.h"

struct Machine;

// Sleeps up to the time given, or until WakeMachine.
void SleepUnlessWoken(Machine& m, int64_t microseconds);

// The processor's clock: speed, cycle counters, pacing to real time, and the pause and hold
// handshakes of the processor thread.
struct ProcessorClock {
    std::atomic<int32_t> Speed{1000};      // kHz
    std::atomic<int32_t> LoopCycles{2000}; // 2 x Speed
    std::atomic<int64_t> SimCycles{0};
    std::atomic<int64_t> TimCycles{0};
    std::atomic<int64_t> StartTime{0}; // ms
    std::atomic<int32_t> ThreadCPU{0};
    std::atomic<uint8_t> Pause{0}, StopReq{0}, StopAck{0};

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

    // The hold of the runner: a cycle target, a condition checked after every slice.
    std::atomic<int64_t> holdTarget{INT64_MAX};
    std::atomic<bool (*)(Machine&)> holdCondition{nullptr};
    std::atomic<bool> held{false};
    std::atomic<int64_t> heldSinceMs{0};
    // Set to end the processor thread at its next pause point.
    std::atomic<bool> quit{false};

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

// The processor thread's body; arg is the Machine.
int32_t CPUTask(void* machine);
// One slice with the devices' work after it, then the pacing's wait.
void RunSlice(Machine& m);
// One turn of the processor thread's loop: a slice, and the pause point before the pacing.
void ProcessorStep(Machine& m);
// The pause point of the loop: waits while a pause is requested or a hold is reached.
void PausePoint(Machine& m);
// Sleeps while emulated time is ahead of real time.
void PaceToRealTime(Machine& m);

// Spawns the processor thread "Tarvelin CPU6502" of the machine and lets it run; it ends at
// StopProcessorThread, which waits for its end (from any state: running, paused or held).
void StartProcessorThread(Machine& m);
void StopProcessorThread(Machine& m);

int SwitchCPU(Machine& m, bool run);
void InitCPU(Machine& m);
void InterCPU(Machine& m, int type);

// Sets Speed (out of 1..8000 it becomes 1000) and LoopCycles, and re-anchors StartTime.
void SetSpeed(Machine& m, int32_t speed);
// StartTime = now - emulated ms, so that pacing neither bursts nor waits.
void AnchorStartTime(Machine& m);

int MagicSpeed(int position);
int InvMagicSpeed(int speed);

// Holding the processor at its pause point once SimCycles reaches a target, or once a
// condition checked after every slice holds (the runner steps the machine with it).
void HoldAt(Machine& m, int64_t cycles, bool (*condition)(Machine&) = nullptr);
// Lets a held processor go on.
void ReleaseHold(Machine& m);
// Lets a held processor run until its next hold; returns once it is held again.
void RunToHold(Machine& m);
bool IsHeld(Machine& m);

// The current cycle count, also in the middle of a slice.
// CurrentCycles(m), the cycle count also in the middle of a slice, is in machine/machine.h.
