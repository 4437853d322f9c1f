#include "machine/processor_thread.h"

#include "disk/disk.h"
#include "machine/cpu.h"
#include "platform/threads.h"
#include "sound/speaker.h"
#include "sound/tape.h"

std::atomic<int32_t> Speed{1000};
std::atomic<int32_t> LoopCycles{2000};
std::atomic<int64_t> SimCycles{0};
std::atomic<int64_t> TimCycles{0};
std::atomic<int64_t> StartTime{0};
std::atomic<int32_t> ThreadCPU{0};
std::atomic<uint8_t> Pause{0}, StopReq{0}, StopAck{0};

std::atomic<bool> Pacing{true};
int64_t (*PacingClockUsecs)() = platform::real_time_clock_usecs;
void (*PacingSleep)(int64_t) = platform::snooze;

namespace {

constexpr int64_t CatchUpLimitMs = 500000;

std::atomic<int64_t> holdTarget{INT64_MAX};
std::atomic<bool (*)()> holdCondition{nullptr};
std::atomic<bool> held{false};
std::atomic<int64_t> heldSinceMs{0};

int64_t NowMs() {
    return PacingClockUsecs() / 1000;
}

int64_t EmulatedMs() {
    return TimCycles.load(std::memory_order_relaxed) / Speed.load(std::memory_order_relaxed);
}

bool HoldReached() {
    if (SimCycles.load(std::memory_order_relaxed) >= holdTarget.load(std::memory_order_acquire))
        return true;
    bool (*condition)() = holdCondition.load(std::memory_order_acquire);
    return condition && condition();
}

} // namespace

void AnchorStartTime() {
    StartTime.store(NowMs() - EmulatedMs(), std::memory_order_relaxed);
}

void SetSpeed(int32_t speed) {
    if (speed < 1 || speed > 8000) speed = 1000;
    Speed.store(speed, std::memory_order_relaxed);
    LoopCycles.store(2 * speed, std::memory_order_relaxed);
    AnchorStartTime();
}

namespace {
void ServePauseRequest() {
    if (!StopReq.load(std::memory_order_acquire)) return;
    // The acknowledgement is renewed on every turn: a resume followed at once by a new pause
    // clears it while this thread still waits here.
    while (StopReq.load(std::memory_order_acquire)) {
        StopAck.store(1, std::memory_order_release);
        platform::snooze(1000);
    }
    StopAck.store(0, std::memory_order_release);
}
} // namespace

void PausePoint() {
    ServePauseRequest();
    if (!HoldReached()) return;
    heldSinceMs.store(NowMs(), std::memory_order_relaxed);
    held.store(true, std::memory_order_release);
    held.notify_all();
    // A pause requested while held is served here; the hold goes on after it.
    while (held.load(std::memory_order_acquire)) {
        platform::block_until([] {
            return !held.load(std::memory_order_acquire) || StopReq.load(std::memory_order_acquire);
        });
        ServePauseRequest();
    }
}

void PaceToRealTime() {
    int64_t now = NowMs() - StartTime.load(std::memory_order_relaxed);
    int64_t emu = EmulatedMs();
    if (emu - CatchUpLimitMs > now) {
        TimCycles.store(now * Speed.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return;
    }
    while (emu > now) {
        PacingSleep(20000);
        now = NowMs() - StartTime.load(std::memory_order_relaxed);
        emu = EmulatedMs();
    }
}

void ProcessorStep() {
    int64_t before = TimCycles.load(std::memory_order_relaxed);
    CPU();
    SpeakLoop(TimCycles.load(std::memory_order_relaxed) - before);
    FlushStoppedDrives();
    platform::safe_point();
    PausePoint();
    ReadTape();
    if (Pacing.load(std::memory_order_relaxed)) PaceToRealTime();
}

int32_t CPUTask(void*) {
    PausePoint(); // a hold set before the start takes effect before the first slice
    for (;;)
        ProcessorStep();
}

int SwitchCPU(bool run) {
    if (Pause.load() != run) return 0;
    platform::thread_id thread = ThreadCPU.load();
    if (thread == 0) return 1;
    if (run) {
        StopReq.store(0);
        StopAck.store(0);
        AnchorStartTime();
        platform::resume_thread(thread);
        Pause.store(0);
        return 0;
    }
    platform::resume_thread(thread);
    StopAck.store(0);
    StopReq.store(1);
    platform::wake_thread(thread); // in case it waits at a hold
    while (!StopAck.load())
        platform::snooze(500);
    platform::suspend_thread(thread);
    Pause.store(1);
    return 0;
}

namespace {
void ResetMachine() {
    ResetProcessor();
    FlushChangedDrives();
    for (SDrive* drive : {&Drive1, &Drive2}) {
        drive->MotorOn = 0;
        drive->MotorChanged = 1;
    }
}
} // namespace

void InitCPU() {
    SimCycles.store(0);
    TimCycles.store(0);
    StartTime.store(NowMs());
    SwitchCPU(false);
    ResetMachine();
    SwitchCPU(true);
}

void InterCPU(int type) {
    SwitchCPU(false);
    if (type == 1) ResetMachine();
    SwitchCPU(true);
}

void HoldAt(int64_t cycles, bool (*condition)()) {
    holdCondition.store(condition, std::memory_order_release);
    holdTarget.store(cycles, std::memory_order_release);
}

void ReleaseHold() {
    // The time spent held does not count, and a lead the disk accelerator won is kept.
    if (held.load(std::memory_order_acquire))
        StartTime.fetch_add(NowMs() - heldSinceMs.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
    held.store(false, std::memory_order_release);
    platform::thread_id thread = ThreadCPU.load();
    platform::resume_thread(thread);
    platform::wake_thread(thread);
}

void RunToHold() {
    ReleaseHold();
    held.wait(false, std::memory_order_acquire);
}

bool IsHeld() {
    return held.load(std::memory_order_acquire);
}
