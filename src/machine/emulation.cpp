/*
 * Runs the machine on one thread that serves queued commands, checks a run limit, then either
 * waits while held or runs a slice. Other threads change the shared state under lock_ and signal
 * wake_; the loop signals done_ when a command has been served or a limited run has ended.
 * Commands, slices, slice work and idle work run with lock_ released, so posting does not wait for
 * them.
 */
#include "machine/emulation.h"

#include <pthread.h>

#include <chrono>

#include "machine/machine.h"

Emulation::Emulation(Machine& m) : m_(m) {}

Emulation::~Emulation() {
    Stop();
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
    // The thread may be in the pacing sleep or waiting on wake_, so both are signalled.
    WakeMachine(m_);
    wake_.notify_all();
    thread_.join();
    thread_ = std::thread();
    std::lock_guard guard(lock_);
    // A RunUntil that the thread left unfinished waits for this flag to drop.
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
    if (!thread_.joinable() || OnEmulationThread()) {
        command(m_);
        return;
    }
    uint64_t ticket;
    {
        std::lock_guard guard(lock_);
        queue_.push_back(command);
        // The queue is first in, first out, so counts serve as tickets: with four commands posted
        // before, this one gets 5 and has run once served_ reaches 5.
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

bool Emulation::RunCommands(std::unique_lock<std::mutex>& held) {
    while (!queue_.empty()) {
        Command command = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released so that the command itself may post; what it adds is picked up by
        // this same loop.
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
    // A true result means there is something to do; a timeout falls through to one round of idle
    // work.
    if (wake_.wait_for(held, std::chrono::microseconds(idlePeriodUs_), ready)) return;
    held.unlock();
    idleWork_(m_);
    held.lock();
}

bool Emulation::RunLimitReached() {
    if (m_.clock.SimCycles.load(std::memory_order_relaxed) >= limitCycles_) return true;
    // The condition is called with lock_ held, so it must not call Post, SetRunning or Running on
    // this object.
    if (limitStop_ && limitStop_(m_)) {
        stoppedByCondition_ = true;
        return true;
    }
    return false;
}

void Emulation::Loop() {
    std::unique_lock held(lock_);
    bool wasHeld = true;
    int64_t heldSinceMs = NowMs(m_);
    for (;;) {
        // The wake is cleared before the queue is served: a command posted during the slice sets
        // it again and cuts the pacing sleep short.
        ClearMachineWake(m_);
        if (!RunCommands(held)) return;
        // A run asked of a machine already at its limit ends before any slice.
        if (limited_ && RunLimitReached()) {
            limited_ = false;
            done_.notify_all();
            continue;
        }
        if (!running_ && !limited_) {
            if (!wasHeld) heldSinceMs = NowMs(m_);
            wasHeld = true;
            WaitIdle(held);
            continue;
        }
        if (resumeAnchors_) {
            AnchorStartTime(m_);
            resumeAnchors_ = false;
        } else if (wasHeld) {
            // The time held does not count, and a lead the disk accelerator won is kept.
            m_.clock.StartTime.fetch_add(NowMs(m_) - heldSinceMs, std::memory_order_relaxed);
        }
        wasHeld = false;
        held.unlock();
        RunSlice(m_);
        if (sliceWork_) sliceWork_(m_);
        held.lock();
    }
}
