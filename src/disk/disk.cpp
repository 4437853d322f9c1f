// The disk subsystem's globals, its start-up and its shut-down.
#include "disk/disk.h"

#include "disk/nibble_encoding.h"
#include "machine/bus.h"
#include "machine/devices.h"
#include "machine/processor_thread.h"

SDrive Drive1, Drive2;
SDrive* pdDrive = &Drive1;
uint8_t SelDrive = 0;
std::atomic<uint8_t> TurboDisk{1};
int32_t SectorSkew = 0;

namespace {
// A processor start or reset writes back the drives' changes and turns both motors off (and the
// panels' LEDs with them).
void ResetDrives() {
    FlushChangedDrives();
    for (SDrive* drive : {&Drive1, &Drive2}) {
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
           sinceOff < SpinDownMs * Speed.load(std::memory_order_relaxed);
}
} // namespace

const MachineDevice DiskDevice = {"Disk II", [](int64_t) { FlushStoppedDrives(); }, ResetDrives};

bool TurboDiskUnpaced() {
    if (!TurboDisk.load(std::memory_order_relaxed)) return false;
    int64_t now = CurrentCycles();
    return Turning(Drive1, now) || Turning(Drive2, now);
}

void InitDisk() {
    SetIOHooks(6, IOWrDisk, IORdDisk);
    UnpacedRule.store(TurboDiskUnpaced);
    BuildDeNibble62();
    pdDrive = &Drive1;
    SelDrive = 0;
    Drive1.Init(1);
    Drive2.Init(2);
}

int ClearDisk() {
    int first = Drive1.FreePlaylist();
    int second = Drive2.FreePlaylist();
    // A write-back during the run that failed fails the end too.
    WaitForDiskWrites();
    int earlier = TakeDiskWriteFailures() ? 2 : 0;
    return first | second | earlier;
}
