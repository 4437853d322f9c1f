/*
 * Takes a snapshot of the processor at PC and keeps the newest ones in a ring that overwrites its
 * oldest entry once full.
 */
#include "core/debugger/history.h"

#include "core/debugger/disassembler.h"
#include "core/machine/machine.h"

InstructionRecord RecordOf(const Machine& m) {
    InstructionRecord record;
    record.cycle = CurrentCycles(m);
    record.pc = m.cpu.PC;
    InstructionBytes(m, record.pc, record.bytes);
    record.a = m.cpu.A;
    record.x = m.cpu.X;
    record.y = m.cpu.Y;
    record.p = m.cpu.P;
    record.sp = m.cpu.SP;
    return record;
}

void History::Add(const InstructionRecord& record) {
    if (ring_.empty()) ring_.resize(Capacity);
    ring_[next_] = record;
    next_ = (next_ + 1) % Capacity;
    if (size_ < Capacity) size_++;
}

const InstructionRecord& History::Back(size_t i) const {
    // i must be below Size(). Adding Capacity first keeps the unsigned sum from going below zero:
    // with next_ 0 and i 0 the index is 9999.
    return ring_[(next_ + Capacity - 1 - i) % Capacity];
}
