/*
 * Wires up a new machine: bits 4-7 of a $C0xx address pick the handler, so a read of $C065 reaches
 * entry 6, and the page tables are laid out before the description is applied.
 */
#include "core/machine/machine.h"

#include "core/machine/memory.h"

// $C000-$C07F the built-in devices, $C080-$C0FF the slots' I/O lines.
Machine::Machine(const MachineDescription& description)
    : IOReadBase{IORdKbdData,  IORdKbdStrobe,  IORdTape,   IORdSpeaker, IORdUtility, IORdGraphic,
                 IORdTapeGame, IORdGameStrobe, ReadSlotIO, ReadSlotIO,  ReadSlotIO,  ReadSlotIO,
                 ReadSlotIO,   ReadSlotIO,     ReadSlotIO, ReadSlotIO},
      IOWriteBase{IOWrKbdData,  IOWrKbdStrobe,  IOWrTape,    IOWrSpeaker, IOWrUtility, IOWrGraphic,
                  IOWrTapeGame, IOWrGameStrobe, WriteSlotIO, WriteSlotIO, WriteSlotIO, WriteSlotIO,
                  WriteSlotIO,  WriteSlotIO,    WriteSlotIO, WriteSlotIO} {
    // Every read pointer is null until this has run.
    MapMemory(*this);
    ApplyDescription(*this, description);
}
