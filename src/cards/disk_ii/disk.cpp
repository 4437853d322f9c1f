// The controller's start, its Turbodisk rule and its end.
#include "cards/disk_ii/disk.h"

#include "core/machine/machine.h"

namespace {
bool Turning(const SDrive& drive, int64_t now) {
    return drive.HasDisk() && DiskTurning(drive, now);
}
} // namespace

bool TurboDiskUnpaced(const Machine& m, const DiskII& disk) {
    if (!m.diskSettings.turbo.load(std::memory_order_relaxed)) return false;
    int64_t now = CurrentCycles(m);
    return Turning(disk.Drive1, now) || Turning(disk.Drive2, now);
}

void InitDisk(DiskII& disk) {
    disk.selected = &disk.Drive1;
    disk.selectedNumber = 0;
    // A xorshift generator started at 0 would give 0 for ever.
    disk.Noise = 1;
    disk.Drive1.Init(1);
    disk.Drive2.Init(2);
}

int ClearDisk(Machine& m, DiskII& disk) {
    // With | both drives are closed even when the first returns 2, and 0 | 2 or 2 | 2 is still 2.
    return disk.Drive1.FreePlaylist(m) | disk.Drive2.FreePlaylist(m);
}
