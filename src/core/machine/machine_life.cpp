/*
 * Brings the machine up and down in a fixed order, with the caller's two optional stages slotted
 * between the devices. A non-zero stage status ends the start-up on the spot, and the steps
 * already done are not undone here.
 */
#include "core/machine/machine_life.h"

#include "cards/disk_ii/disk.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/machine/bus.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"
#include "core/video/graphic.h"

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
    // A failure is noted as 1 and the remaining steps still run.
    int status = ClearDisk(m) != 0;
    status |= CloseHardDisks(m) ? 0 : 1;
    ClearSon(m);
    ClearTape(m);
    status |= StopSaveTape(m);
    return status;
}
