// Write-backs while the image stays in the drive: after the motor stops, and on Reset and
// power-on. The processor is held only while the image is copied; the machine's writer thread
// encodes and writes the copy.
#include <cinttypes>
#include <utility>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/file_writer.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"

namespace {

constexpr int64_t QuietMs = 500; // motor off this long after a write: the save has ended

bool HasUnwrittenChanges(const SDrive& drive) {
    return drive.HasDisk() && !drive.NotItsFile && drive.NibbleWrites != drive.FlushedWrites &&
           drive.PlaylistIndex >= 0 &&
           drive.PlaylistIndex < static_cast<int32_t>(drive.Playlist.size());
}

void Flush(Machine& m, SDrive& drive) {
    FileWriter& writer = *m.writer;
    int64_t start = platform::real_time_clock_usecs();
    ImageCopy copy = CopyImage(drive, drive.Playlist[drive.PlaylistIndex], writer.TakeBuffer());
    drive.FlushedWrites = drive.NibbleWrites;
    int64_t held = platform::real_time_clock_usecs() - start;
    // The drive's Seen is the writer's while the job runs: every other use of it waits for the
    // writer's queue to drain first.
    writer.Queue([&writer, copy = std::move(copy), held](std::vector<DiskAlert>& alerts) mutable {
        int failed = WriteBackImage(copy, alerts);
        if (!failed)
            platform::Trace("Disk image written back: %s (processor held %" PRId64 " us)\n",
                            copy.path.c_str(), held);
        writer.KeepBuffer(std::move(copy.bits));
        return failed;
    });
}

} // namespace

void FlushStoppedDrives(Machine& m, DiskII& disk) {
    int64_t now = m.clock.EmulatedCycles.load(std::memory_order_relaxed);
    int64_t quietCycles = QuietMs * m.clock.Speed.load(std::memory_order_relaxed);
    for (SDrive* drive : {&disk.Drive1, &disk.Drive2}) {
        DiskII::Quiet& state = disk.quiet[drive == &disk.Drive2];
        // Only the selected drive turns: the motor switches act on it.
        bool spinning = drive->MotorOn.load(std::memory_order_relaxed) && disk.selected == drive;
        if (spinning || drive->NibbleWrites != state.writes) {
            state.since = now;
            state.writes = drive->NibbleWrites;
        } else if (now - state.since >= quietCycles && HasUnwrittenChanges(*drive)) {
            Flush(m, *drive);
        }
    }
}

void FlushChangedDrives(Machine& m, DiskII& disk) {
    for (SDrive* drive : {&disk.Drive1, &disk.Drive2})
        if (HasUnwrittenChanges(*drive)) Flush(m, *drive);
}
