// A recursive lock that can be waited for with a time-out (the lock of a window).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

// Built on a mutex and a condition variable, which the thread sanitizer follows (it does not
// follow the timed lock of std::recursive_timed_mutex).
class RecursiveLock {
  public:
    void Lock();
    // False when another thread held it for the whole time-out.
    bool LockWithTimeout(int64_t microseconds);
    void Unlock();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

} // namespace platform
