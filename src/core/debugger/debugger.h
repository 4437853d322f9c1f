// The debugger's part of the machine: breakpoints, watches, the step in progress, the ring of
// the last instructions and where the machine last stopped. It costs nothing while unarmed:
// the processor tests `armed` once a slice and runs its own loop only when it is set
// (debug_loop.cpp). Everything here is touched on the machine's thread only (commands).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/debugger/breakpoints.h"
#include "core/debugger/history.h"
#include "core/debugger/symbols.h"

struct Machine;

enum class StopReason : uint8_t { Breakpoint, Step, Request };

struct DebugStop {
    StopReason reason = StopReason::Request;
    int breakpoint = -1; // its index, for a breakpoint
    uint16_t pc = 0;
    int64_t cycle = 0;
};

// What a step asked: stop after a number of instructions, at an address (with the stack
// where it was, for a step over a JSR), or after the RTS or RTI that leaves the routine.
struct StepPlan {
    enum class Kind : uint8_t { None, Count, Until, Out } kind = Kind::None;
    int64_t count = 0;
    uint16_t pc = 0;
    int sp = -1;        // -1: any
    bool fresh = false; // no instruction has run since the plan was made
    StopReason reason = StopReason::Step;
    bool leftRoutine = false; // Out: the return has run
};

struct WatchRange {
    uint16_t first, last;
};

struct Debugger {
    Symbols symbols;
    std::vector<Breakpoint> breakpoints;
    std::vector<WatchRange> watches;
    History history;
    StepPlan plan;
    // Keeps the history while nothing else arms the debugger (a debugger window is open).
    bool keepHistory = false;
    // Called on the machine's thread: every instruction before it runs; every write in a
    // watched range after it ran; every stop.
    std::function<void(Machine&, const InstructionRecord&)> onInstruction;
    std::function<void(Machine&, uint16_t address, uint8_t value)> onWatchedWrite;
    std::function<void(Machine&, const DebugStop&)> onStop;

    bool armed = false;  // read by the processor once a slice
    bool atStop = false; // stopped, and no instruction has run since
    DebugStop lastStop;
    uint64_t stops = 0;            // counts the stops
    int64_t previousStopCycle = 0; // the cycle count at the stop before the last one
};

// Sets `armed` from what the debugger has to do (a breakpoint switched off does nothing);
// after every change of the above.
void UpdateArmed(Machine& m);

// The steps: the machine stops again once the plan is done (or at a breakpoint on the way).
// The caller lets the machine run after.
void PlanSteps(Machine& m, int64_t instructions);
void PlanStepOver(Machine& m);
void PlanStepOut(Machine& m);
void PlanRunTo(Machine& m, uint16_t address);
// Stops before the next instruction.
void PlanStop(Machine& m);

// The processor's loop while armed: whole instructions until `cycles` have run or the
// machine stops (a breakpoint, a step done). A stop holds the machine's emulation thread.
void RunDebugged(Machine& m, int32_t cycles);
