// An instruction run, as one line of an execution trace:
// "0803 main             A9 05     LDA #$05         A=00 X=00 Y=00 SP=FF P=20 cycles=1234"
// (address, its name, the bytes, the instruction, the registers and the cycle count at its
// start).
#pragma once

#include <string>

#include "core/debugger/history.h"

class Symbols;

std::string TraceLine(const InstructionRecord& record, bool cmos, const Symbols& symbols);
