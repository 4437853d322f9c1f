// Sleeping, the wall clock, and what the host is.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

void snooze(int64_t microseconds);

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
