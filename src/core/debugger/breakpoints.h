// Breakpoints: an address executed, a memory range read or written, a card's I/O touched;
// each with an optional condition and a hit count.
#pragma once

#include <cstdint>
#include <string>

#include "core/debugger/accesses.h"
#include "core/debugger/condition.h"

struct Machine;
class Symbols;

enum class BreakKind : uint8_t {
    Execute, // an instruction starts in the range
    Read,    // a data read in the range
    Write,   // a data write in the range
    Access,  // either (a soft switch touched)
    Card,    // the I/O of a slot: $C080+16n-$C08F+16n and $Cn00-$CnFF
};

struct Breakpoint {
    BreakKind kind = BreakKind::Execute;
    uint16_t first = 0, last = 0; // the range; the slot's number for Card
    Condition condition;
    int64_t hitsBeforeStop = 1; // it stops at this hit and every one after
    int64_t hits = 0;
    bool enabled = true;
    std::string text; // as it was given

    // The instruction at PC, about to make `accesses`, meets the breakpoint's place.
    bool Meets(const Machine& m, const Accesses& accesses) const;
};

// "[exec:|read:|write:|access:]ADDR[.ADDR]" or "card:SLOT", then ",CONDITION" and ",hits=N" in
// any number; ADDR a number or a name. False, with *error, when it is not understood.
bool ParseBreakpoint(const std::string& text, const Symbols& symbols, Breakpoint& out,
                     std::string* error);
// What the breakpoint is, for a stop's line and the window's list: "exec $0803 (main)".
std::string DescribeBreakpoint(const Breakpoint& breakpoint, const Symbols& symbols);
