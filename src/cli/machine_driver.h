// How the runner drives the processor thread: runs of emulated time, held at slice ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct Machine;

// The runner's hold on its machine's processor thread, with the runner's timeout and the work
// it does every 20 ms of emulated time.
class MachineDriver {
  public:
    explicit MachineDriver(Machine& m) : m(m) {}
    MachineDriver(const MachineDriver&) = delete;
    MachineDriver& operator=(const MachineDriver&) = delete;

    // Spawns the processor thread and holds it before its first slice.
    void StartProcessorThread();

    // Cycles in one emulated second at the current speed.
    int64_t CyclesPerSecond() const;

    // The limit of every wait, in emulated seconds.
    void SetTimeoutSeconds(double seconds);
    int64_t TimeoutCycles() const;

    // Runs until `cycles` more cycles have passed, or until stop (checked after every slice)
    // holds; true when stop ended the run. At the first slice end past every 20 ms of emulated
    // time the periodic steps run, on the processor thread.
    bool RunFor(int64_t cycles, bool (*stop)(Machine&) = nullptr);

    // Registers work done every 20 ms of emulated time at a slice end; it may run on the
    // processor thread.
    void AddPeriodicStep(std::function<void()> step);
    // After emulated time jumped (a restored session): the next periodic work is 20 ms from now.
    void RestartPeriodicSteps();
    // From now on the processor is held at every 20 ms boundary and the periodic steps run on
    // this thread: slower, the same screens and files.
    void HoldForPeriodicSteps();
    bool HeldForPeriodicSteps() const;

    Machine& m;

  private:
    int64_t TickCycles() const;
    void ServePeriodicSteps();
    static bool SliceEnd(Machine& m);

    int64_t timeoutMs = 60000;
    // Read and written by the processor thread at slice ends, and by this thread while it is
    // held.
    std::atomic<int64_t> nextTick{0};
    std::vector<std::function<void()>> periodicSteps;
    bool heldForPeriodicSteps = false;
    // The stop condition of the run in progress, checked at every slice end.
    std::atomic<bool (*)(Machine&)> runStop{nullptr};
};
