// One instruction as text: "LDA $1234,X", "JSR COUT", "BNE loop".
#pragma once

#include <cstdint>
#include <string>

struct Machine;
class Symbols;

struct Disassembly {
    int length = 1;   // bytes, the opcode included
    std::string text; // mnemonic and operand
};

// The instruction made of bytes[0..2] at `address`; operand addresses by name when symbols
// has one.
Disassembly Disassemble(const uint8_t bytes[3], uint16_t address, bool cmos,
                        const Symbols* symbols = nullptr);
// The instruction at `address` as the processor would read it now (as it is configured), the
// I/O page taken as stored, so that nothing is touched.
Disassembly DisassembleAt(const Machine& m, uint16_t address, const Symbols* symbols = nullptr);
// The three bytes from `address` as DisassembleAt reads them.
void InstructionBytes(const Machine& m, uint16_t address, uint8_t bytes[3]);
