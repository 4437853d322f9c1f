// The emulation thread and its command queue.
//
// Who owns what, and what crosses between threads:
// - The emulation thread ("Tarvelin CPU650") owns the Machine from Start until Stop returns: it
//   alone runs slices and changes the machine's state.
// - Every other thread (the window and its panels, the runner's main thread) changes the
//   machine only through this object: Post queues a command, run on the emulation thread
//   between two slices, in the order posted; Call (ChangeMachine) does the same and waits until
//   it has run; SetRunning lets the machine run free or holds it (a pause); RunUntil runs it to
//   a cycle count or a condition and holds it again. The runner's actions are one command: its
//   runs of emulated time are slices inside it.
// - Inputs that are mailboxes of the hardware cross as atomics the front end writes: the
//   keyboard latch (followed by WakeMachine, so a pacing sleep ends at once), the paddles and
//   buttons, and the settings of the configuration window that the machine reads at each use.
// - What comes back is published by the emulation thread: the screen refresh (every 20 ms, as
//   slice work or idle work while held) draws into the screen bitmap under its own lock and
//   hands the changed area to the view; the drives' LEDs and heads are atomics the panels poll;
//   the sound is in the speaker's ring of buffers the sound thread plays. The drive panels read
//   a drive's image list after the command that changed it has returned.
// - Order at start: the front end builds the Machine and runs StartMachine (firmware, devices,
//   reset) before Start; at quit: Stop (the commands posted before it run first), then
//   StopMachine on the front end's thread. The disk writer thread gets copies of images, never
//   the machine.
#pragma once

#include <atomic>
#include <chrono>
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
    // From another thread with the machine held, or from a command (the slices then run in it).
    bool RunUntil(int64_t cycles, std::function<bool(Machine&)> stop = {});

    bool OnEmulationThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void Loop();
    // Runs the queued commands; false once Stop was asked.
    bool RunCommands(std::unique_lock<std::mutex>& held);
    void WaitIdle(std::unique_lock<std::mutex>& held);
    bool RunLimitReached();
    bool RunHere(int64_t cycles, const std::function<bool(Machine&)>& stop);
    // One slice, ending at the cycle count `until` at the latest, and the slice work.
    void Slice(int64_t until = INT64_MAX);
    // The pacing clock across a hold: the time held does not count.
    void NoteHeld();
    void ResumeClock();

    Machine& m_;
    Command sliceWork_, idleWork_;
    int64_t idlePeriodUs_ = 0;
    std::chrono::steady_clock::time_point lastIdleWork_{};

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
    std::atomic<bool> resumeAnchors_{false}; // the next slice re-anchors the pacing
    // Touched by the emulation thread only.
    bool wasHeld_ = true;
    int64_t heldSinceUs_ = 0;
    uint64_t posted_ = 0, served_ = 0;
    std::thread thread_;
};

// A change of the machine from any thread: run on its emulation thread, when one runs it, and
// waited for; else at once.
void ChangeMachine(Machine& m, const Emulation::Command& change);
// The same without waiting (a key, a switch of the game port).
void PostToMachine(Machine& m, Emulation::Command change);
// True where the machine may be touched directly: on its emulation thread, or while none runs.
bool OnMachineThread(const Machine& m);
