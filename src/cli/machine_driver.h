// How the runner drives the processor thread: runs of emulated time, held at slice ends.
#pragma once

#include <cstdint>
#include <functional>

// Spawns the processor thread and holds it before its first slice.
void StartProcessorThread();

// Cycles in one emulated second at the current speed.
int64_t CyclesPerSecond();

// The limit of every wait, in emulated seconds.
void SetTimeoutSeconds(double seconds);
int64_t TimeoutCycles();

// Runs until `cycles` more cycles have passed, or until stop (checked after every slice)
// holds; true when stop ended the run. At the first slice end past every 20 ms of emulated time
// the periodic steps run, on the processor thread.
bool RunFor(int64_t cycles, bool (*stop)() = nullptr);

// Registers work done every 20 ms of emulated time at a slice end; it may run on the processor
// thread.
void AddPeriodicStep(std::function<void()> step);
// After emulated time jumped (a restored session): the next periodic work is 20 ms from now.
void RestartPeriodicSteps();
// From now on the processor is held at every 20 ms boundary and the periodic steps run on this
// thread: slower, the same screens and files.
void HoldForPeriodicSteps();
bool HeldForPeriodicSteps();
