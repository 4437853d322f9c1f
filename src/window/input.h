// Host input rules of the screen view that need no widget.
#pragma once

#include <cstdint>

namespace platform {
class Joystick;
}
struct Machine;

// The image F5-F8 (key numbers 6-9) put in their drive: F5/F7 the previous entry of drive
// 1/2's list, F6/F8 the next; -1 when there is none or for any other key.
int FunctionKeyImage(Machine& m, int function_key);

// A joystick axis, -32768..32767, as a paddle input, 0 <= value < 1.
float AxisToPaddle(int16_t axis);

// Reads the joystick into JoyX, JoyY (with at least two axes) and JoyButtons.
void PollJoystick(Machine& m, platform::Joystick& joystick);
