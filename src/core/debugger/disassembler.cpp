/*
 * Turns the bytes of an instruction into its length and a line of text. DisassembleAt fetches
 * three bytes from the machine's memory and hands them, with the processor type, to Disassemble,
 * which needs no machine and takes the mnemonic and mode from the opcode table. Operand addresses
 * go through AddressText, so the choice between a name and hexadecimal is made in one place.
 */
#include "core/debugger/disassembler.h"

#include <cstdio>

#include "core/debugger/opcodes.h"
#include "core/debugger/symbols.h"
#include "core/machine/machine.h"

namespace {

std::string Hex(unsigned value, int digits) {
    // Room for "$", six digits and the ending zero; the callers here pass at most 16 bits, so four
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

// An address operand: its name, else in hexadecimal with 2 digits in the zero page modes.
std::string AddressText(uint16_t address, int digits, const Symbols* symbols) {
    if (symbols)
        if (const std::string* name = symbols->NameOf(address)) return *name;
    return Hex(address, digits);
}

} // namespace

Disassembly Disassemble(const uint8_t bytes[3], uint16_t address, bool cmos,
                        const Symbols* symbols) {
    const Opcode& op = DecodeOpcode(bytes[0], cmos);
    Disassembly out;
    out.length = ModeLength(op.mode);
    // For an immediate or a branch this same byte is the value or the offset.
    uint8_t zp = bytes[1];
    // Low byte first: $34 then $12 gives $1234.
    auto word = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
    // The offset is signed and counts from the next instruction: at $0300, offset $FE with length
    // 2 gives $0300 + 2 - 2 = $0300. The cast wraps the sum to 16 bits.
    auto branch = [&](uint8_t offset, int length) {
        return AddressText(static_cast<uint16_t>(address + length + static_cast<int8_t>(offset)), 4,
                           symbols);
    };
    std::string operand;
    switch (op.mode) {
    case Mode::Implied: break;
    case Mode::Accumulator: operand = "A"; break;
    case Mode::Immediate: operand = "#" + Hex(zp, 2); break;
    case Mode::ZeroPage: operand = AddressText(zp, 2, symbols); break;
    case Mode::ZeroPageX: operand = AddressText(zp, 2, symbols) + ",X"; break;
    case Mode::ZeroPageY: operand = AddressText(zp, 2, symbols) + ",Y"; break;
    case Mode::Absolute: operand = AddressText(word, 4, symbols); break;
    case Mode::AbsoluteX: operand = AddressText(word, 4, symbols) + ",X"; break;
    case Mode::AbsoluteY: operand = AddressText(word, 4, symbols) + ",Y"; break;
    case Mode::Indirect: operand = "(" + AddressText(word, 4, symbols) + ")"; break;
    case Mode::IndexedIndirect: operand = "(" + AddressText(zp, 2, symbols) + ",X)"; break;
    case Mode::IndirectIndexed: operand = "(" + AddressText(zp, 2, symbols) + "),Y"; break;
    case Mode::ZeroPageIndirect: operand = "(" + AddressText(zp, 2, symbols) + ")"; break;
    case Mode::AbsoluteIndexedIndirect:
        operand = "(" + AddressText(word, 4, symbols) + ",X)";
        break;
    case Mode::Relative: operand = branch(zp, 2); break;
    case Mode::ZeroPageRelative:
        // The offset is the third byte here, so the branch counts from 3 bytes on.
        operand = AddressText(zp, 2, symbols) + "," + branch(bytes[2], 3);
        break;
    }
    out.text = op.mnemonic;
    if (!operand.empty()) out.text += " " + operand;
    return out;
}

void InstructionBytes(const Machine& m, uint16_t address, uint8_t bytes[3]) {
    // The address wraps from $FFFF to $0000.
    for (int i = 0; i < 3; i++)
        bytes[i] = ReadMemory(m, static_cast<uint16_t>(address + i));
}

Disassembly DisassembleAt(const Machine& m, uint16_t address, const Symbols* symbols) {
    uint8_t bytes[3];
    InstructionBytes(m, address, bytes);
    return Disassemble(bytes, address, m.cpu.CMOS.load(std::memory_order_relaxed), symbols);
}
