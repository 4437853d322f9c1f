// The Disk II controller of slot 6, which the default layout has.
#pragma once

#include <cstdlib>

#include "cards/disk_ii/disk_card.h"

inline DiskII& Disk6(Machine& m) {
    DiskII* disk = DiskIIInSlot(m, 6);
    if (!disk) std::abort(); // a test that took the card out asks for it
    return *disk;
}

inline const DiskII& Disk6(const Machine& m) {
    const DiskII* disk = DiskIIInSlot(m, 6);
    if (!disk) std::abort();
    return *disk;
}
