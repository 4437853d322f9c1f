/*
 * Starts and stops the emulated machine in a fixed order. Optional callbacks run after the devices
 * and at the end; a nonzero status from the first ends the start before the processor is set up.
 */
#include "system/machine_life.h"

#include "disk/disk.h"
#include "machine/bus.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/processor_thread.h"
#include "sound/speaker.h"
#include "sound/tape.h"
#include "video/graphic.h"

int StartMachine(Machine& m, MachineStart& start) {
    start.firmware_problem.clear();
    start.firmware = InitBus(m, &start.firmware_problem);
    InitKeyboard(m);
    InitDisk(m);
    if (start.after_devices)
        if (int status = start.after_devices()) return status;
    InitCPU(m);
    start.characters = InitGraphic(m);
    if (start.sound) InitSon(m);
    InitTape(m);
    return start.after_reset ? start.after_reset() : 0;
}

int StopMachine(Machine& m) {
    ClearGraphic(m);
    // Reduced to 0 or 1; a failure here does not stop the remaining steps.
    int status = ClearDisk(m) != 0;
    ClearSon(m);
    ClearTape(m);
    status |= StopSaveTape(m);
    return status;
}
