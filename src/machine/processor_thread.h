// The processor thread: slices back to back, paced to real time, with the pause handshake.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine/cpu.h"

extern std::atomic<int32_t> Speed;      // kHz
extern std::atomic<int32_t> LoopCycles; // 2 x Speed
extern std::atomic<int64_t> SimCycles;
extern std::atomic<int64_t> TimCycles;
extern std::atomic<int64_t> StartTime; // ms
extern std::atomic<int32_t> ThreadCPU;
extern std::atomic<uint8_t> Pause, StopReq, StopAck;

// Off: slices run back to back without sleeping.
extern std::atomic<bool> Pacing;
// The clock and the sleep of the pacing, replaceable for tests.
extern int64_t (*PacingClockUsecs)();
extern void (*PacingSleep)(int64_t microseconds);
// A device's rule for running unpaced, asked on the processor thread (Turbodisk sets it: a disk
// spins). While it holds, a slice does not advance the pacing counter, so the speaker emits
// nothing, and does not wait for real time; pacing goes on from the time the slice ends.
extern std::atomic<bool (*)()> UnpacedRule;
bool SliceUnpaced();

int32_t CPUTask(void*);
// One turn of the processor thread's loop.
void ProcessorStep();
// The pause point of the loop: waits while a pause is requested or a hold is reached.
void PausePoint();
// Sleeps while emulated time is ahead of real time.
void PaceToRealTime();

int SwitchCPU(bool run);
void InitCPU();
void InterCPU(int type);

// Sets Speed (out of 1..8000 it becomes 1000) and LoopCycles, and re-anchors StartTime.
void SetSpeed(int32_t speed);
// StartTime = now - emulated ms, so that pacing neither bursts nor waits.
void AnchorStartTime();

int MagicSpeed(int position);
int InvMagicSpeed(int speed);

// Holding the processor at its pause point once SimCycles reaches a target, or once a
// condition checked after every slice holds (the runner steps the machine with it).
void HoldAt(int64_t cycles, bool (*condition)() = nullptr);
// Lets a held processor go on.
void ReleaseHold();
// Lets a held processor run until its next hold; returns once it is held again.
void RunToHold();
bool IsHeld();

// The current cycle count, also in the middle of a slice.
inline int64_t CurrentCycles() {
    return SimCycles.load(std::memory_order_relaxed) + FasCycles;
}
