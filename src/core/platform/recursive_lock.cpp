/*
 * Lets one thread take the lock repeatedly by counting depth under a briefly held mutex, while
 * other threads sleep on a condition variable until the count is back at zero.
 */
#include "core/platform/recursive_lock.h"

#include <chrono>

namespace platform {

void RecursiveLock::Lock() {
    while (!LockWithTimeout(1000000)) {}
}

bool RecursiveLock::LockWithTimeout(int64_t microseconds) {
    std::unique_lock held(mutex_);
    auto me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        depth_++;
        return true;
    }
    if (!released_.wait_for(held, std::chrono::microseconds(microseconds),
                            [this] { return depth_ == 0; }))
        return false;
    owner_ = me;
    depth_ = 1;
    return true;
}

void RecursiveLock::Unlock() {
    std::lock_guard held(mutex_);
    // A call from a thread that does not own the lock changes nothing.
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        released_.notify_one();
    }
}

} // namespace platform
