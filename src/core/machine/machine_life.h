// The machine's one start-up and one shut-down order, used by both programs.
#pragma once

struct Machine;

#include <functional>
#include <string>

#include "core/platform/places.h"

// A step between two stages of the start-up; non-zero ends the start-up with that status.
using StartStage = std::function<int()>;

struct MachineStart {
    StartStage after_devices; // after InitBus, InitKeyboard, the cards' PowerOn
    StartStage after_reset;   // after InitCPU, InitGraphic, InitSound, InitTape
    bool sound = true;        // false leaves InitSound out (nothing consumes the sound)
    platform::RomFile firmware = platform::RomFile::Used;   // how "Apple2.rom" was taken
    std::string firmware_problem;                           // why it was not used as it is
    platform::RomFile characters = platform::RomFile::Used; // how "character.rom" was taken
};

// InitBus, InitKeyboard, the cards' PowerOn (and their rule for running unpaced), then
// after_devices; InitCPU (processor reset), InitGraphic,
// InitSound, InitTape, then after_reset. Returns the first non-zero stage status, else 0.
int StartMachine(Machine& m, MachineStart& start);

// ClearGraphic, the cards stopped (modified images written back) and the writer's thread
// ended once its writes landed, ClearSound, ClearTape, and a running recording closed. The
// processor thread must be paused or held. 1 when an image or the recording could not be written
// (each failure has had its alert).
int StopMachine(Machine& m);
