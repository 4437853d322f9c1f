/*
 * Wraps sleeping and the wall clock, and describes the host from its thread count and the text of
 * /proc/cpuinfo.
 */
#include "core/platform/threads.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace platform {

void snooze(int64_t microseconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

int64_t real_time_clock_usecs() {
    using namespace std::chrono;
    // Follows the host's settable clock, so a later reading can be smaller than an earlier one.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

system_info get_system_info() {
    system_info info;
    // This can be 0, which the standard library returns when it cannot tell the count.
    info.cpu_count = static_cast<int>(std::thread::hardware_concurrency());
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Drops the tabs and blanks before the colon, so that the key compares equal to the plain
        // names below.
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::string value = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                                            ? line.size()
                                            : line.find_first_not_of(' ', colon + 1));
        if (key == "model name" && info.cpu_name.empty()) info.cpu_name = value;
        // A value of "2400.000" becomes 2400000000; later processors' entries no longer change it.
        if (key == "cpu MHz" && info.cpu_clock_hz == 0)
            info.cpu_clock_hz = static_cast<int64_t>(std::strtod(value.c_str(), nullptr) * 1e6);
    }
    info.platform = "Linux";
    return info;
}

} // namespace platform
