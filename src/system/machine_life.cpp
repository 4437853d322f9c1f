#include "system/machine_life.h"

#include "disk/disk.h"
#include "machine/bus.h"
#include "machine/keyboard.h"
#include "machine/processor_thread.h"
#include "sound/speaker.h"
#include "sound/tape.h"
#include "video/graphic.h"

int StartMachine(MachineStart& start) {
    start.firmware_problem.clear();
    start.firmware = InitBus(&start.firmware_problem);
    InitKeyboard();
    InitDisk();
    if (start.after_devices)
        if (int status = start.after_devices()) return status;
    InitCPU();
    InitGraphic();
    if (start.sound) InitSon();
    InitTape();
    return start.after_reset ? start.after_reset() : 0;
}

int StopMachine() {
    ClearGraphic();
    int status = ClearDisk() != 0;
    ClearSon();
    ClearTape();
    status |= StopSaveTape();
    return status;
}
