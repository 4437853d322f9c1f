// The device list the processor thread walks.
#include <gtest/gtest.h>

#include "cards/disk_ii/disk.h"
#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "test_support.h"

namespace {

// Turns both drives' motors on, resets the devices of the fixture's machine, and checks that the
// motors stop and the change is flagged.
class Devices : public MachineTest {};

TEST_F(Devices, ResetTurnsBothDriveMotorsOff) {
    InitDisk(m);
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        // Each value differs from what ResetDevices must leave, except HalfTrack, which it must
        // keep.
        drive->MotorOn = 1;
        drive->MotorChanged = 0;
        drive->HalfTrack = 12;
    }
    ResetDevices(m);
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        EXPECT_EQ(drive->MotorOn, 0) << drive->Number;
        EXPECT_EQ(drive->MotorChanged, 1) << drive->Number;
        EXPECT_EQ(drive->HalfTrack, 12) << "heads stay";
    }
}

} // namespace
