// Threads with names, cooperative suspension, sleeping and the wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using thread_id = int32_t;
using thread_func = int32_t (*)(void*);

// Creates a thread that starts running only at its first resume_thread. Returns a positive id.
thread_id spawn_thread(thread_func func, const char* name, int32_t priority, void* arg);

// Starts a new thread, or lets a suspended one go on; does nothing to a running thread.
int resume_thread(thread_id id);

// Stops a thread at its next safe point (see safe_point) and returns once it is parked there.
// A thread that sleeps in snooze or waits in block_until is parked at once.
int suspend_thread(thread_id id);

// Waits for the thread's end and gives its result.
int wait_for_thread(thread_id id, int32_t* result);

// The id of the calling thread, or 0 when it was not made by spawn_thread.
thread_id current_thread();

// Called by a spawned thread where it may be suspended without cutting any work in two.
void safe_point();

// Sleeps; a spawned thread counts as parked meanwhile.
void snooze(int64_t microseconds);

// Waits until ready() holds, re-testing it whenever wake_thread is called for this thread
// (and at least every 100 ms). A spawned thread counts as parked meanwhile.
void block_until(const std::function<bool()>& ready);

// Makes block_until in the given thread re-test its condition.
void wake_thread(thread_id id);

// Wall-clock time in microseconds.
int64_t real_time_clock_usecs();

struct system_info {
    std::string cpu_name;
    int64_t cpu_clock_hz = 0;
    int cpu_count = 1;
    std::string platform;
};
system_info get_system_info();

} // namespace platform
