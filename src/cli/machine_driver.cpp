#include "cli/machine_driver.h"

#include <algorithm>
#include <vector>

#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"

namespace {
int64_t timeoutMs = 60000;
int64_t nextTick = 0;
std::vector<std::function<void()>> periodicSteps;

int64_t TickCycles() {
    return 20 * static_cast<int64_t>(Speed.load());
}
} // namespace

void StartProcessorThread() {
    ThreadCPU.store(platform::spawn_thread(CPUTask, "Tarvelin CPU6502", 10, nullptr));
    HoldAt(SimCycles.load());
    RunToHold();
    nextTick = SimCycles.load() + TickCycles();
}

int64_t CyclesPerSecond() {
    return 1000 * static_cast<int64_t>(Speed.load());
}

void SetTimeoutSeconds(double seconds) {
    timeoutMs = static_cast<int64_t>(seconds * 1000);
}

int64_t TimeoutCycles() {
    return timeoutMs * Speed.load();
}

bool RunFor(int64_t cycles, bool (*stop)()) {
    int64_t target = SimCycles.load() + cycles;
    for (;;) {
        if (stop && stop()) return true;
        int64_t now = SimCycles.load();
        if (now >= target) return false;
        HoldAt(std::min(target, nextTick), stop);
        RunToHold();
        while (SimCycles.load() >= nextTick) {
            for (auto& step : periodicSteps)
                step();
            nextTick += TickCycles();
        }
    }
}

void AddPeriodicStep(std::function<void()> step) {
    periodicSteps.push_back(std::move(step));
}

void RestartPeriodicSteps() {
    nextTick = SimCycles.load() + TickCycles();
}
