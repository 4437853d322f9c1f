/*
 * Brings a machine up stage by stage and takes it down again. The caller's hooks can end the
 * start-up early, while the shut-down goes through every stage whatever fails and folds the
 * failures into one status.
 */
#include "core/machine/machine_life.h"

#include "core/machine/bus.h"
#include "core/machine/devices.h"
#include "core/machine/file_writer.h"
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
    m.clock.UnpacedRule.store(CardsWantUnpaced);
    PowerOnCards(m);
    // A non-zero status leaves here with the processor not yet reset.
    if (start.after_devices)
        if (int status = start.after_devices()) return status;
    InitCPU(m);
    start.characters = InitGraphic(m);
    if (start.sound) InitSound(m);
    InitTape(m);
    return start.after_reset ? start.after_reset() : 0;
}

int StopMachine(Machine& m) {
    ClearGraphic(m);
    int status = StopCards(m) ? 0 : 1;
    // A write-back during the run that failed fails the end too.
    WaitForDiskWrites(m);
    // Asked after the wait, so that failures of writes still under way are counted too.
    status |= TakeDiskWriteFailures(m) ? 1 : 0;
    StopDiskWriter(m);
    ClearSound(m);
    ClearTape(m);
    status |= StopSaveTape(m);
    return status;
}
