// The video thread "Tarvelin Video": a screen refresh every 20 ms.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> ThreadVideo; // 0 when there is none
extern std::atomic<uint8_t> StopVideo;   // set to make the thread end

constexpr int64_t RefreshPeriodUs = 20000;

// The thread's body: under the screen view's window lock (when a view is set) one refresh,
// then a sleep of 20 ms, until StopVideo is set.
int32_t VideoTask(void*);

// Clears StopVideo, spawns and resumes the thread.
void StartVideoThread();
// Sets StopVideo and waits for the thread's end.
void StopVideoThread();
