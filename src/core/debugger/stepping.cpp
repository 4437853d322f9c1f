// The step plans: what the debug loop checks before each instruction to end a step.
#include "core/debugger/debugger.h"

#include <algorithm>

#include "core/machine/machine.h"

namespace {
void Plan(Machine& m, StepPlan plan) {
    // A fresh plan is not done until one instruction has run; a Request is not fresh, so with its
    // count of 0 it ends before the next one.
    plan.fresh = plan.reason == StopReason::Step;
    m.debugger.plan = plan;
    UpdateArmed(m);
}
} // namespace

void PlanSteps(Machine& m, int64_t instructions) {
    Plan(m, {.kind = StepPlan::Kind::Count, .count = instructions});
}

void PlanStop(Machine& m) {
    Plan(m, {.kind = StepPlan::Kind::Count, .reason = StopReason::Request});
}

void PlanStepOver(Machine& m) {
    if (ReadMemory(m, m.cpu.PC) != 0x20) { // not a JSR
        PlanSteps(m, 1);
        return;
    }
    // The stack pointer must match as well, so a recursive call that returns to the same address
    // deeper in the stack does not end the step: a JSR at $0300 stops at $0303 with SP as it is
    // now.
    Plan(
        m,
        {.kind = StepPlan::Kind::Until, .pc = static_cast<uint16_t>(m.cpu.PC + 3), .sp = m.cpu.SP});
}

void PlanStepOut(Machine& m) {
    Plan(m, {.kind = StepPlan::Kind::Out, .sp = m.cpu.SP});
}

void PlanRunTo(Machine& m, uint16_t address) {
    // When PC is already at address, the machine runs on until it gets there again.
    Plan(m, {.kind = StepPlan::Kind::Until, .pc = address});
}

void UpdateArmed(Machine& m) {
    Debugger& d = m.debugger;
    bool breaks = std::any_of(d.breakpoints.begin(), d.breakpoints.end(),
                              [](const Breakpoint& b) { return b.enabled; });
    d.armed = breaks || !d.watches.empty() || d.onInstruction || d.keepHistory ||
              d.plan.kind != StepPlan::Kind::None;
}
