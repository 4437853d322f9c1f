// The disk subsystem's globals, its start-up and its shut-down.
#include "disk/disk.h"

#include "disk/nibble_encoding.h"
#include "machine/bus.h"

SDrive Drive1, Drive2;
SDrive* pdDrive = &Drive1;
uint8_t SelDrive = 0;
std::atomic<uint8_t> TurboDisk{1};
int32_t SectorSkew = 0;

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
    // A write-back during the run that failed fails the end too.
    WaitForDiskWrites();
    int earlier = TakeDiskWriteFailures() ? 2 : 0;
    return first | second | earlier;
}
