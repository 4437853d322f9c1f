// Write-backs while the image stays in the drive: after the motor stops, and on Reset and Init.
// The processor is held only while the image is copied; the disk writer thread encodes and
// writes the copy.
#include <cinttypes>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"

namespace {

constexpr int64_t QuietMs = 500; // motor off this long after a write: the save has ended

struct Job {
    ImageCopy copy;
    int64_t heldUsecs;  // how long taking the copy held the processor
    FileWriteJob write; // set: another device's write, in place of the copy's
};

} // namespace

class DiskWriter {
  public:
    ~DiskWriter() { Stop(); }

    void Queue(Job job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    // Ends the thread once the queued jobs are written; the next Queue starts another.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

    // Memory for the next copy: that of a copy already written, so that taking the copy meets
    // no fresh pages while the processor waits.
    std::vector<uint8_t> TakeBuffer() {
        std::lock_guard lock(mutex_);
        return std::move(spare_);
    }

    void QueueAlert(DiskAlert alert) {
        std::lock_guard lock(mutex_);
        alerts_.push_back(std::move(alert));
    }

    std::vector<DiskAlert> TakeAlerts() {
        std::lock_guard lock(mutex_);
        return std::move(alerts_);
    }

    int TakeFailures() {
        std::lock_guard lock(mutex_);
        int failures = failures_;
        failures_ = 0;
        return failures;
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The drive's Seen is this thread's while the job runs: every other use of it
            // waits for the queue to drain first.
            lock.unlock();
            std::vector<DiskAlert> alerts;
            int failed = job.write ? job.write(alerts) : WriteBackImage(job.copy, alerts);
            if (!failed && !job.write)
                platform::Trace("Disk image written back: %s (processor held %" PRId64 " us)\n",
                                job.copy.path.c_str(), job.heldUsecs);
            lock.lock();
            for (DiskAlert& alert : alerts)
                alerts_.push_back(std::move(alert));
            if (!job.write) spare_ = std::move(job.copy.bits);
            failures_ += failed;
            busy_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    std::vector<uint8_t> spare_;
    std::vector<DiskAlert> alerts_;
    bool busy_ = false;
    bool stopping_ = false;
    int failures_ = 0;
    std::thread thread_;
};

DiskII::DiskII() : writer(std::make_shared<DiskWriter>()) {}

namespace {

bool HasUnwrittenChanges(const SDrive& drive) {
    return drive.HasDisk() && !drive.NotItsFile && drive.NibbleWrites != drive.FlushedWrites &&
           drive.PlaylistIndex >= 0 &&
           drive.PlaylistIndex < static_cast<int32_t>(drive.Playlist.size());
}

void Flush(Machine& m, SDrive& drive) {
    int64_t start = platform::real_time_clock_usecs();
    ImageCopy copy =
        CopyImage(drive, drive.Playlist[drive.PlaylistIndex], m.disk.writer->TakeBuffer());
    drive.FlushedWrites = drive.NibbleWrites;
    m.disk.writer->Queue({std::move(copy), platform::real_time_clock_usecs() - start, {}});
}

} // namespace

void FlushStoppedDrives(Machine& m) {
    int64_t now = m.clock.SimCycles.load(std::memory_order_relaxed);
    int64_t quietCycles = QuietMs * m.clock.Speed.load(std::memory_order_relaxed);
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        DiskII::Quiet& state = m.disk.quiet[drive == &m.disk.Drive2];
        // Only the selected drive turns: the motor switches act on it.
        bool spinning = drive->MotorOn.load(std::memory_order_relaxed) && m.disk.pdDrive == drive;
        if (spinning || drive->NibbleWrites != state.writes) {
            state.since = now;
            state.writes = drive->NibbleWrites;
        } else if (now - state.since >= quietCycles && HasUnwrittenChanges(*drive)) {
            Flush(m, *drive);
        }
    }
}

void FlushChangedDrives(Machine& m) {
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2})
        if (HasUnwrittenChanges(*drive)) Flush(m, *drive);
}

void WaitForDiskWrites(Machine& m) {
    WaitForWriter(*m.disk.writer);
}

void QueueFileWrite(DiskWriter& writer, FileWriteJob write) {
    writer.Queue({{}, 0, std::move(write)});
}

void WaitForWriter(DiskWriter& writer) {
    writer.Wait();
    ShowWriterAlerts(writer);
}

void ShowWriterAlerts(DiskWriter& writer) {
    for (const DiskAlert& alert : writer.TakeAlerts())
        platform::ShowAlert("Disk", alert.text, alert.button);
}

void QueueDiskAlert(Machine& m, DiskAlert alert) {
    m.disk.writer->QueueAlert(std::move(alert));
}

void ShowDiskWriteAlerts(Machine& m) {
    ShowWriterAlerts(*m.disk.writer);
}

std::vector<std::string> TakeDiskWriteAlerts(Machine& m) {
    std::vector<std::string> texts;
    for (const DiskAlert& alert : m.disk.writer->TakeAlerts())
        texts.push_back(alert.text);
    return texts;
}

int TakeDiskWriteFailures(Machine& m) {
    return m.disk.writer->TakeFailures();
}

void StopDiskWriter(Machine& m) {
    m.disk.writer->Stop();
}
