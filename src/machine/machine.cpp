/*
 * Fills the read and write handler tables, one entry for 16 addresses from $C000 up: entry 8 is
 * the language card at $C080, entries 9 to 15 share one handler.
 */
#include "machine/machine.h"

#include "machine/language_card.h"

Machine::Machine()
    : IOReadBase{IORdKbdData,  IORdKbdStrobe,  IORdTape, IORdSpeaker, IORdUtility, IORdGraphic,
                 IORdTapeGame, IORdGameStrobe, IORdLan,  IORdTbd,     IORdTbd,     IORdTbd,
                 IORdTbd,      IORdTbd,        IORdTbd,  IORdTbd},
      IOWriteBase{IOWrKbdData,  IOWrKbdStrobe,  IOWrTape, IOWrSpeaker, IOWrUtility, IOWrGraphic,
                  IOWrTapeGame, IOWrGameStrobe, IOWrLan,  IOWrTbd,     IOWrTbd,     IOWrTbd,
                  IOWrTbd,      IOWrTbd,        IOWrTbd,  IOWrTbd} {}
