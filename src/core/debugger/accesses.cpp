/*
 * Decodes the instruction at PC and lists its reads and writes, taking the machine as const.
 * StackAccesses settles the pushes and pulls first, from the opcode and SP. Any other instruction
 * gets an effective address from its addressing mode, with the pointer bytes read on the way
 * listed before it, and the opcode's use then decides whether that address is read, written or
 * both. Breakpoint::Meets goes through the resulting list.
 */
#include "core/debugger/accesses.h"

#include <cstring>

#include "core/debugger/opcodes.h"
#include "core/machine/machine.h"

namespace {

// The list has room for six entries. BRK fills five and an indirect read-modify-write four, so a
// new case must keep the total within six.
void Add(Accesses& out, uint16_t address, bool write, int value = -1) {
    out.list[out.count++] = {address, write, value};
}

// The high byte comes from the next zero page address, wrapping inside the page: a pointer at $FF
// takes its high byte from $00, not $0100.
uint16_t ZeroPagePointer(const Machine& m, uint8_t at) {
    return static_cast<uint16_t>(ReadMemory(m, at) | ReadMemory(m, static_cast<uint8_t>(at + 1))
                                                         << 8);
}

// The byte a store writes, from the registers.
int StoredValue(const Machine& m, const char* mnemonic) {
    const Processor& cpu = m.cpu;
    if (!std::strcmp(mnemonic, "STA")) return cpu.A;
    if (!std::strcmp(mnemonic, "STX")) return cpu.X;
    if (!std::strcmp(mnemonic, "STY")) return cpu.Y;
    if (!std::strcmp(mnemonic, "STZ")) return 0;
    if (!std::strcmp(mnemonic, "SAX")) return cpu.A & cpu.X;
    return -1;
}

// The stack accesses of the instructions that push or pull.
bool StackAccesses(const Machine& m, uint8_t op, bool cmos, Accesses& out) {
    // SP is an offset into page one and wraps there: with SP at $FF, stack(1) is $0100. SP points
    // at the next free byte, so pushes start at offset 0 and pulls at offset 1.
    auto stack = [&](int offset) {
        return static_cast<uint16_t>(0x100 | static_cast<uint8_t>(m.cpu.SP + offset));
    };
    switch (op) {
    case 0x00: // BRK
        for (int i = 0; i < 3; i++)
            Add(out, stack(-i), true);
        Add(out, 0xFFFE, false);
        Add(out, 0xFFFF, false);
        return true;
    case 0x20: Add(out, stack(0), true), Add(out, stack(-1), true); return true;
    case 0x40:
        for (int i = 1; i <= 3; i++)
            Add(out, stack(i), false);
        return true;
    case 0x60: Add(out, stack(1), false), Add(out, stack(2), false); return true;
    case 0x08: Add(out, stack(0), true); return true;
    case 0x48: Add(out, stack(0), true, m.cpu.A); return true;
    case 0x28:
    case 0x68: Add(out, stack(1), false); return true;
    case 0x5A:
    case 0xDA:
        // These four opcodes push or pull X and Y on the CMOS chip only. On NMOS, false sends them
        // back to PredictAccesses to be decoded by their mode.
        if (!cmos) return false;
        Add(out, stack(0), true, op == 0x5A ? m.cpu.Y : m.cpu.X);
        return true;
    case 0x7A:
    case 0xFA:
        if (!cmos) return false;
        Add(out, stack(1), false);
        return true;
    default: return false;
    }
}

} // namespace

Accesses PredictAccesses(const Machine& m) {
    Accesses out;
    const Processor& cpu = m.cpu;
    bool cmos = cpu.CMOS.load(std::memory_order_relaxed);
    uint16_t pc = cpu.PC;
    uint8_t op = ReadMemory(m, pc);
    // This comes before the operand is looked at: the word after JSR, for example, is a jump
    // target and not a data address.
    if (StackAccesses(m, op, cmos, out)) return out;
    uint8_t zp = ReadMemory(m, static_cast<uint16_t>(pc + 1));
    auto word = static_cast<uint16_t>(zp | ReadMemory(m, static_cast<uint16_t>(pc + 2)) << 8);
    const Opcode& opcode = DecodeOpcode(op, cmos);
    // Pointers read from memory first, then the effective address.
    uint16_t ea = 0;
    switch (opcode.mode) {
    case Mode::ZeroPage: ea = zp; break;
    // The third byte is a branch offset, so the zero page byte is the one data access.
    case Mode::ZeroPageRelative: ea = zp; break;
    // The cast keeps the sum in page zero: $F0 with X = $20 gives $10.
    case Mode::ZeroPageX: ea = static_cast<uint8_t>(zp + cpu.X); break;
    case Mode::ZeroPageY: ea = static_cast<uint8_t>(zp + cpu.Y); break;
    case Mode::Absolute: ea = word; break;
    case Mode::AbsoluteX: ea = static_cast<uint16_t>(word + cpu.X); break;
    case Mode::AbsoluteY: ea = static_cast<uint16_t>(word + cpu.Y); break;
    case Mode::IndexedIndirect: {
        auto at = static_cast<uint8_t>(zp + cpu.X);
        Add(out, at, false), Add(out, static_cast<uint8_t>(at + 1), false);
        ea = ZeroPagePointer(m, at);
        break;
    }
    case Mode::IndirectIndexed:
    case Mode::ZeroPageIndirect:
        Add(out, zp, false), Add(out, static_cast<uint8_t>(zp + 1), false);
        ea = ZeroPagePointer(m, zp);
        // Y is added after the pointer is read, and may cross a page: pointer $20F0 with Y = $20
        // gives $2110.
        if (opcode.mode == Mode::IndirectIndexed) ea = static_cast<uint16_t>(ea + cpu.Y);
        break;
    // For the pointer $10FF, NMOS reads $10FF and $1000, CMOS $10FF and $1100. The address found
    // there is a jump target, so the list ends with the two pointer reads.
    case Mode::Indirect: {
        // The NMOS chip does not carry into the pointer's high byte.
        auto high = static_cast<uint16_t>(cmos ? word + 1 : (word & 0xFF00) | ((word + 1) & 0xFF));
        Add(out, word, false), Add(out, high, false);
        return out;
    }
    case Mode::AbsoluteIndexedIndirect: {
        auto at = static_cast<uint16_t>(word + cpu.X);
        Add(out, at, false), Add(out, static_cast<uint16_t>(at + 1), false);
        return out;
    }
    default: return out;
    }
    switch (opcode.use) {
    case Use::None: break;
    case Use::Read: Add(out, ea, false); break;
    case Use::Write: Add(out, ea, true, StoredValue(m, opcode.mnemonic)); break;
    case Use::ReadModifyWrite: Add(out, ea, false), Add(out, ea, true); break;
    }
    return out;
}
