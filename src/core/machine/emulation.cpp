/*
 * Runs a machine on a thread of its own, steered by other threads through a queue and a few flags
 * guarded by lock_. Loop repeats one round: empty the queue, end a RunUntil that has reached its
 * limit, then either wait or run a slice with the lock released. Callers change the queue or flags
 * under the lock and then signal wake_; done_ tells them that a command was served or a limited
 * run ended. NoteHeld and ResumeClock take the time spent held out of the pacing clock.
 */
#include "core/machine/emulation.h"

#include <pthread.h>

#include <chrono>

#include "core/machine/machine.h"

Emulation::Emulation(Machine& m) : m_(m) {
    m.emulation = this;
}

Emulation::~Emulation() {
    Stop();
    m_.emulation = nullptr;
}

void ChangeMachine(Machine& m, const Emulation::Command& change) {
    if (m.emulation)
        m.emulation->Call(change);
    else
        change(m);
}

void PostToMachine(Machine& m, Emulation::Command change) {
    if (m.emulation && m.emulation->Started())
        m.emulation->Post(std::move(change));
    else
        change(m);
}

bool OnMachineThread(const Machine& m) {
    return !m.emulation || !m.emulation->Started() || m.emulation->OnEmulationThread();
}

void Emulation::SetSliceWork(Command work) {
    sliceWork_ = std::move(work);
}

void Emulation::SetIdleWork(Command work, int64_t periodUs) {
    idleWork_ = std::move(work);
    idlePeriodUs_ = periodUs;
}

void Emulation::Start() {
    if (thread_.joinable()) return;
    quit_ = false;
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "Tarvelin CPU650"); // 15 characters at most
        Loop();
    });
}

void Emulation::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    // wake_ reaches the thread only while it waits in WaitIdle; WakeMachine is for one busy in a
    // slice.
    WakeMachine(m_);
    wake_.notify_all();
    thread_.join();
    thread_ = std::thread();
    std::lock_guard guard(lock_);
    // A RunUntil still waiting would otherwise never see its run end; it returns false.
    limited_ = false;
    done_.notify_all();
}

void Emulation::Post(Command command) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(command));
        posted_++;
    }
    WakeMachine(m_);
    wake_.notify_all();
}

void Emulation::Call(const Command& command) {
    // On the emulation thread itself a wait would never end, since that thread is the one that
    // serves the queue.
    if (!thread_.joinable() || OnEmulationThread()) {
        command(m_);
        return;
    }
    uint64_t ticket;
    {
        std::lock_guard guard(lock_);
        queue_.push_back(command);
        // The queue is served in order, so a count is enough: with 4 posted before, the ticket is
        // 5 and the wait ends once served_ reaches 5.
        ticket = ++posted_;
    }
    WakeMachine(m_);
    wake_.notify_all();
    std::unique_lock held(lock_);
    done_.wait(held, [&] { return served_ >= ticket || !thread_.joinable(); });
}

void Emulation::SetRunning(bool running) {
    {
        std::lock_guard guard(lock_);
        // A resume starts the pacing afresh: the time paused is neither caught up nor lost.
        if (running && !running_) resumeAnchors_ = true;
        running_ = running;
    }
    WakeMachine(m_);
    wake_.notify_all();
}

bool Emulation::Running() const {
    std::lock_guard guard(lock_);
    return running_;
}

bool Emulation::RunUntil(int64_t cycles, std::function<bool(Machine&)> stop) {
    if (OnEmulationThread()) return RunHere(cycles, stop);
    std::unique_lock held(lock_);
    if (!thread_.joinable()) return false;
    limited_ = true;
    limitCycles_ = cycles;
    limitStop_ = std::move(stop);
    stoppedByCondition_ = false;
    wake_.notify_all();
    done_.wait(held, [&] { return !limited_; });
    return stoppedByCondition_;
}

// A command that runs the machine: the slices run inside it, commands posted meanwhile wait.
namespace {
// Where a run to `cycles` or to `stop` stands: on, at its cycle count, or stopped by `stop`.
enum class RunEnd { NotYet, AtCycles, ByCondition };
RunEnd RunEndOf(Machine& m, int64_t cycles, const std::function<bool(Machine&)>& stop) {
    // The cycle limit is tested first: once it is reached, stop is not asked and the run counts as
    // ended by cycles.
    if (m.clock.EmulatedCycles.load(std::memory_order_relaxed) >= cycles) return RunEnd::AtCycles;
    return stop && stop(m) ? RunEnd::ByCondition : RunEnd::NotYet;
}
} // namespace

bool Emulation::RunHere(int64_t cycles, const std::function<bool(Machine&)>& stop) {
    RunEnd end;
    while ((end = RunEndOf(m_, cycles, stop)) == RunEnd::NotYet) {
        ResumeClock();
        Slice(cycles);
    }
    NoteHeld();
    return end == RunEnd::ByCondition;
}

void Emulation::NoteHeld() {
    // Only the first call of a hold sets the time; Loop calls this again after each idle wait.
    if (!wasHeld_) heldSinceUs_ = NowUs(m_);
    wasHeld_ = true;
}

void Emulation::ResumeClock() {
    if (resumeAnchors_.exchange(false)) {
        AnchorStartTime(m_);
    } else if (wasHeld_) {
        // The time held does not count, and a lead the disk accelerator won is kept.
        m_.clock.StartUs.fetch_add(NowUs(m_) - heldSinceUs_, std::memory_order_relaxed);
    }
    wasHeld_ = false;
}

void Emulation::Slice(int64_t until) {
    RunSlice(m_, until, sliceWork_);
}

bool Emulation::RunCommands(std::unique_lock<std::mutex>& held) {
    while (!queue_.empty()) {
        Command command = std::move(queue_.front());
        queue_.pop_front();
        // Released so that other threads, and the command itself, can post while it runs; served_
        // rises only afterwards, so Call returns to a finished change.
        held.unlock();
        command(m_);
        held.lock();
        served_++;
        done_.notify_all();
    }
    return !quit_;
}

void Emulation::WaitIdle(std::unique_lock<std::mutex>& held) {
    auto ready = [&] { return quit_ || !queue_.empty() || running_ || limited_; };
    if (!idleWork_) {
        wake_.wait(held, ready);
        return;
    }
    // Due at its period also while commands keep coming.
    auto due = lastIdleWork_ + std::chrono::microseconds(idlePeriodUs_);
    // due counts from the last idle work, not from now: with a period of 20,000, a command after
    // 15,000 leaves 5,000 to wait. A true result means Loop has something to do, which comes
    // first.
    if (wake_.wait_until(held, due, ready)) return;
    lastIdleWork_ = std::chrono::steady_clock::now();
    held.unlock();
    idleWork_(m_);
    held.lock();
}

bool Emulation::RunLimitReached() {
    // Loop calls this with lock_ held, so the stop condition must not call a method that takes it.
    RunEnd end = RunEndOf(m_, limitCycles_, limitStop_);
    if (end == RunEnd::ByCondition) stoppedByCondition_ = true;
    return end != RunEnd::NotYet;
}

void Emulation::Loop() {
    std::unique_lock held(lock_);
    heldSinceUs_ = NowUs(m_);
    for (;;) {
        ClearMachineWake(m_);
        if (!RunCommands(held)) return;
        // A run asked of a machine already at its limit ends before any slice.
        if (limited_ && RunLimitReached()) {
            limited_ = false;
            done_.notify_all();
            continue;
        }
        if (!running_ && !limited_) {
            NoteHeld();
            WaitIdle(held);
            continue;
        }
        ResumeClock();
        int64_t until = limited_ ? limitCycles_ : INT64_MAX;
        held.unlock();
        Slice(until);
        held.lock();
    }
}
