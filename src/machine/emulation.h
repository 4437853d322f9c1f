// The emulation thread and its command queue.
//
// Who owns what, and what crosses between threads:
// - The emulation thread ("Tarvelin CPU6502") owns the Machine from Start until Stop returns: it
//   alone runs slices and reads or writes the machine's state.
// - Every other thread (the window and its panels, the runner's main thread) reaches the machine
//   only through this object: Post queues a command, run on the emulation thread after the
//   slice in progress, in the order posted; Call does the same and waits until it has run;
//   SetRunning lets the machine run free or holds it (a pause); RunUntil runs it to a cycle count
//   or a condition and holds it again.
// - What comes back is published by the emulation thread: frames into the screen view the
//   refresh draws into (its own copy, under its own lock), panel state in atomics the panels
//   read, the sound in the speaker's ring of buffers that the sound thread plays.
// - Order at start: the front end builds the Machine and runs StartMachine (firmware, devices,
//   reset) before Start; at quit: Stop (the commands posted before it run first), then
//   StopMachine on the front end's thread. The disk writer thread gets copies of images, never
//   the machine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct Machine;

class Emulation {
  public:
    using Command = std::function<void(Machine&)>;

    explicit Emulation(Machine& m);
    ~Emulation(); // stops the thread
    Emulation(const Emulation&) = delete;
    Emulation& operator=(const Emulation&) = delete;

    // Work of the emulation thread: after every slice, and every periodUs of real time while the
    // machine is held (a paused window still shows its flashing cursor). Set before Start.
    void SetSliceWork(Command work);
    void SetIdleWork(Command work, int64_t periodUs);

    // Starts the thread with the machine held.
    void Start();
    // Runs the commands posted before, then ends the thread and waits for it.
    void Stop();
    bool Started() const { return thread_.joinable(); }

    void Post(Command command);
    // Runs the command on the emulation thread and returns once it has run; run at once when
    // called on the emulation thread or before Start.
    void Call(const Command& command);

    // Free running (paced slices back to back) or held; what SetRunning last asked.
    void SetRunning(bool running);
    bool Running() const;

    // Runs until the cycle count reaches `cycles`, or until stop (checked on the emulation
    // thread after every slice) holds, and holds the machine again; true when stop ended it.
    // From a thread other than the emulation thread, with the machine held.
    bool RunUntil(int64_t cycles, std::function<bool(Machine&)> stop = {});

    bool OnEmulationThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void Loop();
    // Runs the queued commands; false once Stop was asked.
    bool RunCommands(std::unique_lock<std::mutex>& held);
    void WaitIdle(std::unique_lock<std::mutex>& held);
    bool RunLimitReached();

    Machine& m_;
    Command sliceWork_, idleWork_;
    int64_t idlePeriodUs_ = 0;

    mutable std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<Command> queue_;
    bool quit_ = false;
    bool running_ = false;
    // The run of RunUntil in progress.
    bool limited_ = false;
    int64_t limitCycles_ = 0;
    std::function<bool(Machine&)> limitStop_;
    bool stoppedByCondition_ = false;
    bool resumeAnchors_ = false; // the next slice re-anchors the pacing
    uint64_t posted_ = 0, served_ = 0;
    std::thread thread_;
};
