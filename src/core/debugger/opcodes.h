// The instruction set of the 6502 (with its undocumented opcodes) and of the 65C02: mnemonic,
// addressing mode and length of every opcode, and which data accesses each one makes.
#pragma once

#include <cstdint>

enum class Mode : uint8_t {
    Implied,
    Accumulator,
    Immediate,
    ZeroPage,
    ZeroPageX,
    ZeroPageY,
    Absolute,
    AbsoluteX,
    AbsoluteY,
    Indirect,                // JMP ($1234)
    IndexedIndirect,         // ($12,X)
    IndirectIndexed,         // ($12),Y
    ZeroPageIndirect,        // ($12), 65C02
    AbsoluteIndexedIndirect, // JMP ($1234,X), 65C02
    Relative,
    ZeroPageRelative, // BBR/BBS $12,target, 65C02
};

// What an instruction does with the memory its operand names.
enum class Use : uint8_t { None, Read, Write, ReadModifyWrite };

struct Opcode {
    char mnemonic[5]; // "LDA", "BBR0"
    Mode mode;
    Use use;
};

// The opcode as the given processor decodes it.
const Opcode& DecodeOpcode(uint8_t op, bool cmos);
// Bytes of an instruction in this mode, the opcode included.
int ModeLength(Mode mode);
