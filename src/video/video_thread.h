// The video thread "Tarvelin Video": a screen refresh every 20 ms.
#pragma once

#include <atomic>
#include <cstdint>

struct Machine;

// ThreadVideo (0 when there is none) and StopVideo (set to make the thread end) are in the
// machine's Video.

constexpr int64_t RefreshPeriodUs = 20000;

// The thread's body: under the screen view's window lock (when a view is set) one refresh,
// then a sleep of 20 ms, until StopVideo is set.
int32_t VideoTask(void* machine);

// Clears StopVideo, spawns and resumes the thread.
void StartVideoThread(Machine& m);
// Sets StopVideo and waits for the thread's end.
void StopVideoThread(Machine& m);
