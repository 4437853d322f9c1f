// The disk subsystem's globals, its start-up and its shut-down.
#include "disk/disk.h"

#include "disk/nibble_encoding.h"
#include "machine/bus.h"
#include "machine/devices.h"
#include "machine/processor_thread.h"


namespace {
// A processor start or reset writes back the drives' changes and turns both motors off (and the
// panels' LEDs with them).
void ResetDrives() {
    FlushChangedDrives();
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        drive->MotorOn = 0;
        drive->MotorChanged = 1;
    }
}

constexpr int64_t SpinDownMs = 1000;

bool Turning(const SDrive& drive, int64_t now) {
    if (!drive.Nibbles) return false;
    if (drive.MotorOn.load(std::memory_order_relaxed)) return true;
    int64_t sinceOff = now - drive.MotorOffAt;
    return drive.MotorOffAt >= 0 && sinceOff >= 0 &&
           sinceOff < SpinDownMs * m.clock.Speed.load(std::memory_order_relaxed);
}
} // namespace

const MachineDevice DiskDevice = {"Disk II", [](int64_t) { FlushStoppedDrives(); }, ResetDrives};

bool TurboDiskUnpaced() {
    if (!m.disk.TurboDisk.load(std::memory_order_relaxed)) return false;
    int64_t now = CurrentCycles();
    return Turning(m.disk.Drive1, now) || Turning(m.disk.Drive2, now);
}

void InitDisk() {
    SetIOHooks(6, IOWrDisk, IORdDisk);
    m.clock.UnpacedRule.store(TurboDiskUnpaced);
    BuildDeNibble62();
    m.disk.pdDrive = &m.disk.Drive1;
    m.disk.SelDrive = 0;
    m.disk.Drive1.Init(1);
    m.disk.Drive2.Init(2);
}

int ClearDisk() {
    int first = m.disk.Drive1.FreePlaylist();
    int second = m.disk.Drive2.FreePlaylist();
    // A write-back during the run that failed fails the end too.
    WaitForDiskWrites();
    int earlier = TakeDiskWriteFailures() ? 2 : 0;
    return first | second | earlier;
}
