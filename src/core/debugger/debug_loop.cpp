// The processor's loop while the debugger is armed: one instruction at a time, with the checks
// before it (breakpoints, the step's end) and the records around it (history, trace, watches).
#include <optional>

#include "core/debugger/accesses.h"
#include "core/debugger/debugger.h"
#include "core/debugger/memory_view.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"

namespace {

bool NeedsAccesses(const Debugger& d) {
    if (!d.watches.empty()) return true;
    for (const Breakpoint& b : d.breakpoints)
        if (b.enabled && b.kind != BreakKind::Execute) return true;
    return false;
}

// The first breakpoint that stops the instruction at PC; the hits of each one met are counted.
std::optional<int> BreakpointHit(Machine& m, const Accesses& accesses) {
    std::optional<int> hit;
    for (size_t i = 0; i < m.debugger.breakpoints.size(); i++) {
        Breakpoint& b = m.debugger.breakpoints[i];
        if (!b.enabled || !b.Meets(m, accesses) || !b.condition.Holds(m)) continue;
        if (++b.hits >= b.hitsBeforeStop && !hit) hit = static_cast<int>(i);
    }
    return hit;
}

bool PlanDone(const Machine& m, const StepPlan& plan) {
    if (plan.fresh) return false;
    switch (plan.kind) {
    case StepPlan::Kind::None: return false;
    case StepPlan::Kind::Count: return plan.count <= 0;
    case StepPlan::Kind::Until: return m.cpu.PC == plan.pc && (plan.sp < 0 || m.cpu.SP == plan.sp);
    case StepPlan::Kind::Out: return plan.leftRoutine;
    }
    return false;
}

void Stop(Machine& m, StopReason reason, int breakpoint) {
    Debugger& d = m.debugger;
    d.previousStopCycle = d.atStop ? d.previousStopCycle : d.lastStop.cycle;
    d.lastStop = {reason, breakpoint, m.cpu.PC, CurrentCycles(m)};
    d.atStop = true;
    d.stops++;
    d.plan = {};
    UpdateArmed(m);
    if (m.emulation) m.emulation->SetRunning(false);
    if (d.onStop) d.onStop(m, d.lastStop);
}

// After an instruction: the count of a step, and whether a step out has left its routine.
void Advance(Machine& m, uint8_t op) {
    StepPlan& plan = m.debugger.plan;
    plan.fresh = false;
    if (plan.kind == StepPlan::Kind::Count) plan.count--;
    if (plan.kind == StepPlan::Kind::Out && (op == 0x60 || op == 0x40) &&
        static_cast<int8_t>(m.cpu.SP - plan.sp) > 0)
        plan.leftRoutine = true;
}

void ReportWrites(Machine& m, const Accesses& accesses) {
    Debugger& d = m.debugger;
    if (!d.onWatchedWrite) return;
    for (int i = 0; i < accesses.count; i++) {
        const Access& access = accesses.list[i];
        if (!access.write) continue;
        for (const WatchRange& range : d.watches)
            if (access.address >= range.first && access.address <= range.last) {
                uint8_t value = access.value >= 0 ? static_cast<uint8_t>(access.value)
                                                  : WrittenByte(m, access.address);
                d.onWatchedWrite(m, access.address, value);
                break;
            }
    }
}

} // namespace

void RunDebugged(Machine& m, int32_t cycles) {
    Debugger& d = m.debugger;
    int64_t end = m.clock.EmulatedCycles.load(std::memory_order_relaxed) + cycles;
    while (d.armed && m.clock.EmulatedCycles.load(std::memory_order_relaxed) < end) {
        // The instruction the machine stopped at runs when the machine is let go again.
        bool resumed =
            d.atStop && m.cpu.PC == d.lastStop.pc && CurrentCycles(m) == d.lastStop.cycle;
        Accesses accesses;
        if (NeedsAccesses(d)) accesses = PredictAccesses(m);
        if (!resumed) {
            if (std::optional<int> hit = BreakpointHit(m, accesses)) {
                Stop(m, StopReason::Breakpoint, *hit);
                return;
            }
        }
        if (PlanDone(m, d.plan)) {
            Stop(m, d.plan.reason, -1);
            return;
        }
        InstructionRecord record = RecordOf(m);
        d.history.Add(record);
        if (d.onInstruction) d.onInstruction(m, record);
        d.atStop = false;
        RunInstruction(m);
        ReportWrites(m, accesses);
        Advance(m, record.bytes[0]);
    }
    // Disarmed on the way (the last breakpoint gone): the rest of the slice at full speed.
    int64_t left = end - m.clock.EmulatedCycles.load(std::memory_order_relaxed);
    if (left > 0) CPU(m, static_cast<int32_t>(left));
}
