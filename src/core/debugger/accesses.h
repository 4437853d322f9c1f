// The data accesses an instruction is about to make, worked out from the registers and memory
// before it runs: its operand, the pointers it reads, the stack.
#pragma once

#include <cstdint>

struct Machine;

struct Access {
    uint16_t address;
    bool write;
    int value; // the byte a store writes, known before it runs; -1 for the others
};

struct Accesses {
    Access list[6];
    int count = 0;
};

Accesses PredictAccesses(const Machine& m);
