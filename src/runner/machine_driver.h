// How the runner drives its machine: the actions run as commands on the emulation thread, and
// runs of emulated time inside them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/machine/emulation.h"

struct Machine;

// The exit status of a run that a breakpoint stopped.
constexpr int BreakpointStatus = 3;
// Thrown by RunFor when a breakpoint stops the machine: it ends the actions.
struct BreakpointStop {};

// The runner's emulation thread, with the runner's timeout and the work it does every 20 ms of
// emulated time.
class MachineDriver {
  public:
    explicit MachineDriver(Machine& m) : m(m), emulation_(m) {}
    MachineDriver(const MachineDriver&) = delete;
    MachineDriver& operator=(const MachineDriver&) = delete;

    // Starts the emulation thread, the machine held before its first slice.
    void Start();
    // Runs the actions on the emulation thread and gives their status (BreakpointStatus when a
    // breakpoint ended them).
    int RunActions(const std::function<int()>& actions);
    // Ends the emulation thread; the machine is the caller's again.
    void Stop();

    // Cycles in one emulated second at the current speed.
    int64_t CyclesPerSecond() const;

    // The limit of every wait, in emulated seconds.
    void SetTimeoutSeconds(double seconds);
    int64_t TimeoutCycles() const;

    // Runs until `cycles` more cycles have passed, or until stop (checked after every slice)
    // holds, or the debugger stops the machine; true when stop or the debugger ended the run
    // (a breakpoint throws BreakpointStop). Slices end at every 20 ms of emulated time, where the
    // periodic steps run. From an action (on the emulation thread).
    bool RunFor(int64_t cycles, bool (*stop)(Machine&) = nullptr);

    // Registers work done every 20 ms of emulated time.
    void AddPeriodicStep(std::function<void()> step);
    // After emulated time jumped (a restored session): the next periodic work is 20 ms from now.
    void RestartPeriodicSteps();
    // From now on the periodic video step redraws the screen in full at every 20 ms boundary:
    // slower, the same screens and files.
    void HoldForPeriodicSteps();
    bool HeldForPeriodicSteps() const;

    Machine& m;

  private:
    int64_t TickCycles() const;
    void ServePeriodicSteps();

    Emulation emulation_;
    int64_t timeoutMs = 60000;
    int64_t nextTick = 0;
    std::vector<std::function<void()>> periodicSteps;
    bool heldForPeriodicSteps = false;
};
