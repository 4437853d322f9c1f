// The disk subsystem's globals, its start-up and its shut-down.
#include "disk/disk.h"

#include "disk/nibble_encoding.h"
#include "machine/bus.h"
#include "machine/devices.h"

SDrive Drive1, Drive2;
SDrive* pdDrive = &Drive1;
uint8_t SelDrive = 0;
std::atomic<uint8_t> TurboDisk{1};
int32_t SectorSkew = 0;

namespace {
// A processor start or reset turns both motors off (and the panels' LEDs with them).
void MotorsOff() {
    for (SDrive* drive : {&Drive1, &Drive2}) {
        drive->MotorOn = 0;
        drive->MotorChanged = 1;
    }
}
} // namespace

const MachineDevice DiskDevice = {"Disk II", nullptr, MotorsOff};

void InitDisk() {
    SetIOHooks(6, IOWrDisk, IORdDisk);
    BuildDeNibble62();
    pdDrive = &Drive1;
    SelDrive = 0;
    Drive1.Init(1);
    Drive2.Init(2);
}

int ClearDisk() {
    int first = Drive1.FreePlaylist();
    int second = Drive2.FreePlaylist();
    return first | second;
}
