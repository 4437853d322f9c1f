/*
 * Advances the machine in slices cut at 20 ms marks of emulated time, inside actions that
 * RunActions hands to the emulation thread. RunFor goes to its target or to nextTick, whichever is
 * nearer, and serves the periodic steps before it looks at why the slice ended. Start sets the
 * first mark, so it has to come before any run. A breakpoint leaves RunFor as an exception, which
 * RunActions turns into a status.
 */
#include "runner/machine_driver.h"

#include <algorithm>

#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"

int64_t MachineDriver::TickCycles() const {
    return CyclesForMs(m, 20);
}

// The periodic work of every 20 ms boundary that the last slice crossed.
void MachineDriver::ServePeriodicSteps() {
    int64_t now = m.clock.EmulatedCycles.load(std::memory_order_relaxed);
    if (now < nextTick) return;
    // Catches up mark by mark: a slice that crossed two marks runs every step twice. The spacing
    // is computed anew each time, so it follows a change of speed.
    for (; now >= nextTick; nextTick += TickCycles())
        for (auto& step : periodicSteps)
            step();
}

void MachineDriver::Start() {
    emulation_.Start();
    RestartPeriodicSteps();
}

int MachineDriver::RunActions(const std::function<int()>& actions) {
    int status = 0;
    emulation_.Call([&](Machine&) {
        try {
            status = actions();
        } catch (const BreakpointStop&) { status = BreakpointStatus; }
    });
    return status;
}

void MachineDriver::Stop() {
    emulation_.Stop();
}

int64_t MachineDriver::CyclesPerSecond() const {
    return CyclesForMs(m, 1000);
}

void MachineDriver::SetTimeoutSeconds(double seconds) {
    timeoutMs = static_cast<int64_t>(seconds * 1000);
}

int64_t MachineDriver::TimeoutCycles() const {
    return CyclesForMs(m, timeoutMs);
}

bool MachineDriver::RunFor(int64_t cycles, bool (*stop)(Machine&)) {
    if (stop && stop(m)) return true;
    int64_t target = m.clock.EmulatedCycles.load() + cycles;
    if (m.clock.EmulatedCycles.load() >= target) return false;
    // Only a change of this count means a stop during this run; earlier stops are already in it.
    uint64_t stops = m.debugger.stops;
    auto stopped = [stop, stops](Machine& m) {
        return m.debugger.stops != stops || (stop && stop(m));
    };
    // Runs end at every 20 ms boundary, where the periodic work is done, so that it sees the same
    // machine whatever the slices.
    for (;;) {
        emulation_.RunUntil(std::min(target, nextTick), stopped);
        ServePeriodicSteps();
        if (m.debugger.stops != stops && m.debugger.lastStop.reason == StopReason::Breakpoint)
            throw BreakpointStop{};
        if (stopped(m)) return true;
        if (m.clock.EmulatedCycles.load() >= target) return false;
    }
}

void MachineDriver::AddPeriodicStep(std::function<void()> step) {
    periodicSteps.push_back(std::move(step));
}

void MachineDriver::RestartPeriodicSteps() {
    nextTick = m.clock.EmulatedCycles.load() + TickCycles();
}

void MachineDriver::HoldForPeriodicSteps() {
    heldForPeriodicSteps = true;
}

bool MachineDriver::HeldForPeriodicSteps() const {
    return heldForPeriodicSteps;
}
