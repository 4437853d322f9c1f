/*
 * Runs queued file writes one after another on a thread that the first Queue starts. State holds
 * what the threads share under its mutex: the jobs, one spare buffer, the alerts and the failure
 * count. Run lets go of the mutex around a job, then files its results and signals done, which
 * Wait listens for. The functions taking a Machine pass on to its writer.
 */
#include "core/machine/file_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "core/machine/machine.h"
#include "core/platform/alert.h"

struct FileWriter::State {
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // An empty queue here means stopping is set, so jobs queued before Stop are still run.
            if (jobs.empty()) return;
            FileWriteJob job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            // What the job writes is this thread's while it runs: every other use of it waits
            // for the queue to drain first.
            lock.unlock();
            // The job fills a list of its own, since other threads may change alerts while the
            // mutex is free.
            std::vector<DiskAlert> raised;
            int failed = job(raised);
            lock.lock();
            for (DiskAlert& alert : raised)
                alerts.push_back(std::move(alert));
            failures += failed;
            busy = false;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<FileWriteJob> jobs;
    std::vector<uint8_t> spare;
    std::vector<DiskAlert> alerts;
    // Set while a job is out of the queue but not finished; an empty queue alone would let Wait
    // return too early.
    bool busy = false;
    bool stopping = false;
    int failures = 0;
    std::thread thread;
};

FileWriter::FileWriter() : state_(std::make_unique<State>()) {}

FileWriter::~FileWriter() {
    Stop();
}

void FileWriter::Queue(FileWriteJob write) {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(write));
    if (!state_->thread.joinable()) state_->thread = std::thread([this] { state_->Run(); });
    state_->wake.notify_all();
}

void FileWriter::Wait() {
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [this] { return state_->jobs.empty() && !state_->busy; });
}

void FileWriter::Stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
    std::lock_guard lock(state_->mutex);
    // Left set, it would end the next thread at its first empty queue, still joinable, and Queue
    // would then start no other.
    state_->stopping = false;
}

std::vector<uint8_t> FileWriter::TakeBuffer() {
    std::lock_guard lock(state_->mutex);
    // Moving leaves spare empty, so a second taker gets an empty vector until KeepBuffer is called
    // again.
    return std::move(state_->spare);
}

void FileWriter::KeepBuffer(std::vector<uint8_t> buffer) {
    std::lock_guard lock(state_->mutex);
    state_->spare = std::move(buffer);
}

void FileWriter::QueueAlert(DiskAlert alert) {
    std::lock_guard lock(state_->mutex);
    state_->alerts.push_back(std::move(alert));
}

std::vector<DiskAlert> FileWriter::TakeAlerts() {
    std::lock_guard lock(state_->mutex);
    return std::move(state_->alerts);
}

int FileWriter::TakeFailures() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->failures, 0);
}

void WaitForWriter(FileWriter& writer) {
    writer.Wait();
    ShowWriterAlerts(writer);
}

void ShowWriterAlerts(FileWriter& writer) {
    // The list is taken out first, so the mutex is free while an alert is shown and the writer can
    // go on.
    for (const DiskAlert& alert : writer.TakeAlerts())
        platform::ShowAlert("Disk", alert.text, alert.button);
}

void WaitForDiskWrites(Machine& m) {
    WaitForWriter(*m.writer);
}

void ShowDiskWriteAlerts(Machine& m) {
    ShowWriterAlerts(*m.writer);
}

std::vector<std::string> TakeDiskWriteAlerts(Machine& m) {
    std::vector<std::string> texts;
    for (const DiskAlert& alert : m.writer->TakeAlerts())
        texts.push_back(alert.text);
    return texts;
}

int TakeDiskWriteFailures(Machine& m) {
    return m.writer->TakeFailures();
}

void StopDiskWriter(Machine& m) {
    m.writer->Stop();
}

void QueueDiskAlert(Machine& m, DiskAlert alert) {
    m.writer->QueueAlert(std::move(alert));
}
