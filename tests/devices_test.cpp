// The device list the processor thread walks.
#include <gtest/gtest.h>

#include "cards/disk_ii/disk.h"
#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "disk_controller.h"
#include "test_support.h"

namespace {

// Turns both Disk II motors on, resets the machine's devices, then checks that each motor is off,
// its change is flagged and the head has not moved.
class Devices : public MachineTest {};

TEST_F(Devices, ResetTurnsBothDriveMotorsOff) {
    InitDisk(Disk6(m));
    for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
        drive->MotorOn = 1;
        // Cleared so that the 1 found later comes from ResetDevices.
        drive->MotorChanged = 0;
        drive->HalfTrack = 12;
    }
    ResetDevices(m);
    for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
        EXPECT_EQ(drive->MotorOn, 0) << drive->Number;
        EXPECT_EQ(drive->MotorChanged, 1) << drive->Number;
        EXPECT_EQ(drive->HalfTrack, 12) << "heads stay";
    }
}

} // namespace
