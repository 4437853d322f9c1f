#include "cli/machine_driver.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"

namespace {
int64_t timeoutMs = 60000;
// Read and written by the processor thread at slice ends, and by this thread while it is held.
std::atomic<int64_t> nextTick{0};
std::vector<std::function<void()>> periodicSteps;
bool heldForPeriodicSteps = false;
// The stop condition of the run in progress, checked at every slice end.
std::atomic<bool (*)()> runStop{nullptr};

int64_t TickCycles() {
    return 20 * static_cast<int64_t>(m.clock.Speed.load());
}

// The periodic work of every 20 ms boundary that the last slice crossed. The processor is at a
// slice end: either this runs on its thread, or the processor is held.
void ServePeriodicSteps() {
    int64_t now = m.clock.SimCycles.load(std::memory_order_relaxed);
    int64_t tick = nextTick.load(std::memory_order_relaxed);
    if (now < tick) return;
    for (; now >= tick; tick += TickCycles())
        for (auto& step : periodicSteps)
            step();
    nextTick.store(tick, std::memory_order_relaxed);
}

// The hold condition of a run, on the processor thread after every slice: the periodic work is
// done there, without a round trip to this thread.
bool SliceEnd() {
    ServePeriodicSteps();
    bool (*stop)() = runStop.load(std::memory_order_relaxed);
    return stop && stop();
}
} // namespace

void StartProcessorThread() {
    m.clock.ThreadCPU.store(platform::spawn_thread(CPUTask, "Tarvelin CPU6502", 10, nullptr));
    HoldAt(m.clock.SimCycles.load());
    RunToHold();
    RestartPeriodicSteps();
}

int64_t CyclesPerSecond() {
    return 1000 * static_cast<int64_t>(m.clock.Speed.load());
}

void SetTimeoutSeconds(double seconds) {
    timeoutMs = static_cast<int64_t>(seconds * 1000);
}

int64_t TimeoutCycles() {
    return timeoutMs * m.clock.Speed.load();
}

bool RunFor(int64_t cycles, bool (*stop)()) {
    if (stop && stop()) return true;
    int64_t target = m.clock.SimCycles.load() + cycles;
    if (m.clock.SimCycles.load() >= target) return false;
    if (heldForPeriodicSteps) {
        // Held at every 20 ms boundary, the periodic work done here.
        for (;;) {
            HoldAt(std::min(target, nextTick.load()), stop);
            RunToHold();
            ServePeriodicSteps();
            if (stop && stop()) return true;
            if (m.clock.SimCycles.load() >= target) return false;
        }
    }
    runStop.store(stop, std::memory_order_relaxed);
    HoldAt(target, SliceEnd);
    RunToHold();
    // A hold at the target skips the condition: that slice end's periodic work is done here.
    ServePeriodicSteps();
    return stop && stop();
}

void AddPeriodicStep(std::function<void()> step) {
    periodicSteps.push_back(std::move(step));
}

void RestartPeriodicSteps() {
    nextTick.store(m.clock.SimCycles.load() + TickCycles());
}

void HoldForPeriodicSteps() {
    heldForPeriodicSteps = true;
}

bool HeldForPeriodicSteps() {
    return heldForPeriodicSteps;
}
