#include "cli/machine_driver.h"

#include <algorithm>

#include "machine/machine.h"
#include "machine/processor_thread.h"

namespace {
// The driver whose run is in progress: a hold condition is handed only the machine.
std::atomic<MachineDriver*> runningDriver{nullptr};
} // namespace

int64_t MachineDriver::TickCycles() const {
    return 20 * static_cast<int64_t>(m.clock.Speed.load());
}

// The periodic work of every 20 ms boundary that the last slice crossed. The processor is at a
// slice end: either this runs on its thread, or the processor is held.
void MachineDriver::ServePeriodicSteps() {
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
bool MachineDriver::SliceEnd(Machine& m) {
    MachineDriver& driver = *runningDriver.load(std::memory_order_relaxed);
    driver.ServePeriodicSteps();
    bool (*stop)(Machine&) = driver.runStop.load(std::memory_order_relaxed);
    return stop && stop(m);
}

void MachineDriver::StartProcessorThread() {
    HoldAt(m, m.clock.SimCycles.load());
    ::StartProcessorThread(m);
    m.clock.held.wait(false, std::memory_order_acquire);
    RestartPeriodicSteps();
}

int64_t MachineDriver::CyclesPerSecond() const {
    return 1000 * static_cast<int64_t>(m.clock.Speed.load());
}

void MachineDriver::SetTimeoutSeconds(double seconds) {
    timeoutMs = static_cast<int64_t>(seconds * 1000);
}

int64_t MachineDriver::TimeoutCycles() const {
    return timeoutMs * m.clock.Speed.load();
}

bool MachineDriver::RunFor(int64_t cycles, bool (*stop)(Machine&)) {
    if (stop && stop(m)) return true;
    int64_t target = m.clock.SimCycles.load() + cycles;
    if (m.clock.SimCycles.load() >= target) return false;
    if (heldForPeriodicSteps) {
        // Held at every 20 ms boundary, the periodic work done here.
        for (;;) {
            HoldAt(m, std::min(target, nextTick.load()), stop);
            RunToHold(m);
            ServePeriodicSteps();
            if (stop && stop(m)) return true;
            if (m.clock.SimCycles.load() >= target) return false;
        }
    }
    runningDriver.store(this, std::memory_order_relaxed);
    runStop.store(stop, std::memory_order_relaxed);
    HoldAt(m, target, SliceEnd);
    RunToHold(m);
    // A hold at the target skips the condition: that slice end's periodic work is done here.
    ServePeriodicSteps();
    return stop && stop(m);
}

void MachineDriver::AddPeriodicStep(std::function<void()> step) {
    periodicSteps.push_back(std::move(step));
}

void MachineDriver::RestartPeriodicSteps() {
    nextTick.store(m.clock.SimCycles.load() + TickCycles());
}

void MachineDriver::HoldForPeriodicSteps() {
    heldForPeriodicSteps = true;
}

bool MachineDriver::HeldForPeriodicSteps() const {
    return heldForPeriodicSteps;
}
