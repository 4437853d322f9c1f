/*
 * Turns function keys into positions in a drive's playlist, and joystick readings into the values
 * kept in m.game.
 */
#include "window/input.h"

#include "cards/disk_ii/disk_card.h"
#include "core/machine/machine.h"
#include "core/machine/switches.h"
#include "core/platform/joystick.h"

int FunctionKeyImage(Machine& m, int function_key) {
    if (function_key < 6 || function_key > 9) return -1;
    DiskII* disk = MainDiskII(m);
    if (!disk) return -1;
    const SDrive& drive = function_key <= 7 ? disk->Drive1 : disk->Drive2;
    bool previous = function_key == 6 || function_key == 8;
    if (drive.PlaylistSize <= 0) return -1;
    // The list does not wrap: with 3 entries, index 0 has no previous and index 2 no next, and
    // both give -1.
    if (previous) return drive.PlaylistIndex >= 1 ? drive.PlaylistIndex - 1 : -1;
    return drive.PlaylistIndex < drive.PlaylistSize - 1 ? drive.PlaylistIndex + 1 : -1;
}

float AxisToPaddle(int16_t axis) {
    // -32768 gives 0, 0 gives 0.5 and 32767 gives 65535/65536, just below 1.
    return (static_cast<float>(axis) + 32768.0f) / 65536.0f;
}

void PollJoystick(Machine& m, platform::Joystick& joystick) {
    joystick.Update();
    std::vector<int16_t> axes = joystick.AxisValues();
    // With fewer than two axes JoyX and JoyY keep their last values.
    if (axes.size() >= 2) {
        m.game.JoyX.store(AxisToPaddle(axes[0]));
        m.game.JoyY.store(AxisToPaddle(axes[1]));
    }
    m.game.JoyButtons.store(static_cast<int32_t>(joystick.ButtonValues()));
}
