// The disk subsystem's start-up and its shut-down.
#include "cards/disk_ii/disk.h"

#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"

namespace {
// A processor start or reset writes back the drives' changes and turns both motors off (and the
// panels' LEDs with them).
void ResetDrives(Machine& m) {
    FlushChangedDrives(m);
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        drive->MotorOn = 0;
        drive->MotorChanged = 1;
    }
}

bool Turning(const SDrive& drive, int64_t now) {
    return drive.HasDisk() && DiskTurning(drive, now);
}
} // namespace

const MachineDevice DiskDevice = {"Disk II", [](Machine& m, int64_t) { FlushStoppedDrives(m); },
                                  ResetDrives};

bool TurboDiskUnpaced(Machine& m) {
    if (!m.disk.TurboDisk.load(std::memory_order_relaxed)) return false;
    int64_t now = CurrentCycles(m);
    return Turning(m.disk.Drive1, now) || Turning(m.disk.Drive2, now);
}

void InitDisk(Machine& m) {
    m.clock.UnpacedRule.store(TurboDiskUnpaced);
    m.disk.pdDrive = &m.disk.Drive1;
    m.disk.SelDrive = 0;
    m.disk.Noise = 1;
    m.disk.Drive1.Init(1);
    m.disk.Drive2.Init(2);
}

int ClearDisk(Machine& m) {
    int first = m.disk.Drive1.FreePlaylist(m);
    int second = m.disk.Drive2.FreePlaylist(m);
    // A write-back during the run that failed fails the end too.
    WaitForDiskWrites(m);
    int earlier = TakeDiskWriteFailures(m) ? 2 : 0;
    StopDiskWriter(m);
    return first | second | earlier;
}
