#include "core/machine/cpu.h"

#include <algorithm>

#include "core/debugger/debugger.h"
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/platform/trace.h"

// Base cycles of each opcode: page crossings, taken branches and the 65C02's decimal cycle
// are added by the instructions themselves. The JAM opcodes charge 3 cycles a turn while stuck.
// clang-format off
constexpr int32_t InstrCycles[256] = {
    7, 6, 3, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 3, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 3, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 3, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    2, 6, 3, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    2, 5, 3, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 3, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
};
// The same on the 65C02, where they differ ($CB WAI and $DB STP charge 3 a turn while waiting).
constexpr int32_t CmosCycles[256] = {
    7, 6, 2, 1, 5, 3, 5, 5, 3, 2, 2, 1, 6, 4, 6, 6,
    2, 5, 5, 1, 5, 4, 6, 5, 2, 4, 2, 1, 6, 4, 6, 6,
    6, 6, 2, 1, 3, 3, 5, 5, 4, 2, 2, 1, 4, 4, 6, 6,
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 2, 1, 4, 4, 6, 6,
    6, 6, 2, 1, 3, 3, 5, 5, 3, 2, 2, 1, 3, 4, 6, 6,
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 3, 1, 4, 4, 6, 6,
    6, 6, 2, 1, 3, 3, 5, 5, 4, 2, 2, 1, 6, 4, 6, 6,
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 4, 1, 6, 4, 6, 6,
    2, 6, 2, 1, 3, 3, 3, 5, 2, 2, 2, 1, 4, 4, 4, 6,
    2, 6, 5, 1, 4, 4, 4, 5, 2, 5, 2, 1, 4, 5, 5, 6,
    2, 6, 2, 1, 3, 3, 3, 5, 2, 2, 2, 1, 4, 4, 4, 6,
    2, 5, 5, 1, 4, 4, 4, 5, 2, 4, 2, 1, 4, 4, 4, 6,
    2, 6, 2, 1, 3, 3, 5, 5, 2, 2, 2, 3, 4, 4, 6, 6,
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 3, 3, 4, 4, 7, 6,
    2, 6, 2, 1, 3, 3, 5, 5, 2, 2, 2, 1, 4, 4, 6, 6,
    2, 5, 5, 1, 4, 4, 6, 5, 2, 4, 4, 1, 4, 4, 7, 6,
};
// clang-format on

namespace {

// The code relies on these positions: C is bit 0, so P & FlagC is the carry as a number; N is bit
// 7, the sign bit of a result; V is one place below N, so an overflow found in bit 7 is shifted
// right once.
constexpr uint8_t FlagN = 0x80, FlagV = 0x40, FlagB = 0x10, FlagD = 0x08, FlagI = 0x04,
                  FlagZ = 0x02, FlagC = 0x01;
// Bit 5 reads as set and there is no B flip-flop: P never holds bit 4.
constexpr uint8_t FlagAlways = 0x20;

// Built at compile time, so that one lookup gives both flags of a result: entry 0 holds $02 (Z),
// entries 1 to $7F hold 0, and $80 to $FF hold $80 (N). The index must be a value from 0 to 255.
constexpr struct NZTable {
    uint8_t bits[256];
    constexpr NZTable() : bits() {
        for (int v = 0; v < 256; v++)
            bits[v] = (v & FlagN) | (v == 0 ? FlagZ : 0);
    }
} NZ;

[[gnu::noinline, gnu::cold]] void TraceInvalid(Machine& m, uint8_t op, uint16_t at) {
    m.cpu.invalidTraced[op] = true;
    platform::Trace("invalid opcode $%02X at $%04X\n", op, at);
}

[[gnu::noinline, gnu::cold]] void TraceIndirectJump(uint16_t pointer) {
    platform::Trace("JMP ($%04X): the pointer's high byte is read from $%04X\n", pointer,
                    pointer & 0xFF00);
}

#ifdef TARVELIN_FLAT_MEMORY
uint8_t RecordedRead(const Machine& m, uint16_t address) {
    uint8_t value = ReadMemory(m, address);
    RecordBusCycle(address, value, false);
    return value;
}

void RecordedWrite(Machine& m, uint16_t address, uint8_t value) {
    WriteMemory(m, address, value);
    RecordBusCycle(address, value, true);
}
#endif

// A result and the status register after it. The slow paths return P by value: P must never
// have its address taken, so that it stays in a register through the interpreter.
struct Outcome {
    uint8_t result, status;
};

// The sum is at most 255 + 255 + 1, so s >> 8 is the carry, 0 or 1. V is set when both operands
// have the same sign and the sum has the other: $50 + $50 gives $A0, with N and V set and C clear.
[[gnu::always_inline]] inline uint8_t AddBinary(uint8_t a, uint8_t m, uint8_t& p) {
    int s = a + m + (p & FlagC);
    p = static_cast<uint8_t>((p & ~(FlagN | FlagV | FlagZ | FlagC)) | NZ.bits[s & 0xFF] | (s >> 8) |
                             ((~(a ^ m) & (a ^ s) & 0x80) >> 1));
    return static_cast<uint8_t>(s);
}

// A - M - (1 - C) equals A + ~M + C, so C means "no borrow". $05 - $03 with C set is $05 + $FC + 1
// = $102: the result is $02 and C stays set.
[[gnu::always_inline]] inline uint8_t SubtractBinary(uint8_t a, uint8_t m, uint8_t& p) {
    return AddBinary(a, static_cast<uint8_t>(~m), p);
}

// Decimal addition as the chips do it, for any operands: the low digit is adjusted first, N and V
// come from the sum before the high digit's adjustment; the NMOS chip takes Z from the binary
// sum, the 65C02 takes N and Z from the result.
Outcome AddDecimal(uint8_t a, uint8_t m, uint8_t p, bool cmos) {
    int carry = p & FlagC;
    int low = (a & 0x0F) + (m & 0x0F) + carry;
    // The decimal carry of the low digits is kept as $10, ready to be added to the high digits.
    // For $27 + $15, 7 + 5 = 12 becomes $12, and $20 + $10 + $12 gives $42.
    if (low >= 0x0A) low = ((low + 0x06) & 0x0F) + 0x10;
    int sum = (a & 0xF0) + (m & 0xF0) + low;
    // The high digits are taken as signed, so V shows when this sum leaves -128 to 127: $50 + $30
    // gives 128 and sets it. It must use `low` after its adjustment and come before the high
    // digit's.
    int signedSum = static_cast<int8_t>(a & 0xF0) + static_cast<int8_t>(m & 0xF0) + low;
    // A high digit above 9 skips the six unused codes: $91 + $12 makes $A3, then $103, which
    // leaves $03 with C set.
    if (sum >= 0xA0) sum += 0x60;
    auto result = static_cast<uint8_t>(sum);
    uint8_t flags = (sum >= 0x100 ? FlagC : 0) | (signedSum < -128 || signedSum > 127 ? FlagV : 0);
    // The chips differ on $99 + $01, whose result is $00. The 65C02 sets Z from that result; the
    // NMOS chip sees the binary sum $9A and leaves Z clear, and has N set from the unadjusted $A0.
    if (cmos)
        flags |= NZ.bits[result];
    else
        flags |= (signedSum & FlagN) | (((a + m + carry) & 0xFF) == 0 ? FlagZ : 0);
    return {result, static_cast<uint8_t>((p & ~(FlagN | FlagV | FlagZ | FlagC)) | flags)};
}

// Decimal subtraction: C and V as in binary; the NMOS chip also keeps the binary N and Z, the
// 65C02 takes them from its result, which it adjusts in another order.
Outcome SubtractDecimal(uint8_t a, uint8_t m, uint8_t p, bool cmos) {
    int borrow = 1 - (p & FlagC);
    // A negative value means that the low digit borrows. It is tested in both branches below,
    // though they repair the digit at different moments.
    int low = (a & 0x0F) - (m & 0x0F) - borrow;
    int result;
    if (cmos) {
        // The whole binary difference comes first and is then corrected: $10 - $01 gives $0F, the
        // low digit has borrowed, and taking 6 away leaves $09.
        result = a - m - borrow;
        if (result < 0) result -= 0x60;
        if (low < 0) result -= 0x06;
    } else {
        // Here the low digit is corrected within its four bits and its borrow kept as -$10. For
        // $00 - $01, low becomes 9 - 16 = -7, the result is -7, and taking $60 away leaves $99 in
        // the low byte.
        if (low < 0) low = ((low - 0x06) & 0x0F) - 0x10;
        result = (a & 0xF0) - (m & 0xF0) + low;
        if (result < 0) result -= 0x60;
    }
    // Called for its effect on p alone; the returned byte is dropped. The decimal steps above
    // needed the old C, which this call replaces, so it has to come after `borrow` was taken.
    SubtractBinary(a, m, p);
    if (cmos) p = static_cast<uint8_t>((p & ~(FlagN | FlagZ)) | NZ.bits[result & 0xFF]);
    return {static_cast<uint8_t>(result), p};
}

// ARR: AND, then ROR; C and V from bits 6 and 5 of the result, and in decimal mode the NMOS
// chip's digit adjustments, with N and Z from the unadjusted result.
Outcome ArrNmos(uint8_t t, uint8_t p) {
    // t is already A AND the operand. The old C enters at bit 7, so this line must precede the one
    // that clears C; D is not cleared and can still be tested below.
    auto r = static_cast<uint8_t>(t >> 1 | (p & FlagC) << 7);
    p &= ~(FlagN | FlagV | FlagZ | FlagC);
    if (!(p & FlagD)) {
        p |= NZ.bits[r] | ((r >> 6) & FlagC) | (((r >> 6) ^ (r >> 5)) & 1 ? FlagV : 0);
        return {r, p};
    }
    p |= NZ.bits[r] | ((t ^ r) & FlagV);
    // With t = $55 and C clear, r is $2A. The low digit gives 5 + 1 = 6, above 5, so r becomes
    // $20. The high digit gives $50 + $10 = $60, above $50, so r becomes $80 and C is set. N and Z
    // still describe $2A.
    if ((t & 0x0F) + (t & 0x01) > 5) r = static_cast<uint8_t>((r & 0xF0) | ((r + 6) & 0x0F));
    if ((t & 0xF0) + (t & 0x10) > 0x50) {
        r = static_cast<uint8_t>(r + 0x60);
        p |= FlagC;
    }
    return {r, p};
}

bool IsCmos(const Machine& m) {
    return m.cpu.CMOS.load(std::memory_order_relaxed);
}

// The opcodes that stop the processor until a reset: the NMOS JAMs; STP on the 65C02, and WAI
// when no interrupt can end it.
bool IsStopOpcode(const Machine& m, uint8_t op) {
    if (IsCmos(m))
        return op == 0xDB ||
               (op == 0xCB && !m.cards.irq && !m.cpu.nmiPending && m.cards.nextIrqAt == INT64_MAX);
    // Sixteen opcodes end in 2. $82, $C2 and $E2 are two-byte no-operations and $A2 is LDX
    // immediate, which leaves twelve that stop the chip.
    return (op & 0x0F) == 0x02 && op != 0x82 && op != 0xC2 && op != 0xE2 && op != 0xA2;
}

// The slice's cycle at whose instruction boundary the interrupts are looked at next: the next
// one when an interrupt can be taken, else two cycles after a card's line goes active (the
// processor sees a line before an instruction's last cycle), else the slice's end.
[[gnu::noinline]] int32_t InterruptStop(const Machine& m, uint8_t p, int32_t limit,
                                        int32_t cycles) {
    if (m.cpu.nmiPending || (m.cards.irq && !(p & FlagI))) return cycles;
    if (m.cards.nextIrqAt == INT64_MAX) return limit;
    int64_t at = m.cards.nextIrqAt + 2 - m.clock.EmulatedCycles.load(std::memory_order_relaxed);
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(at, cycles), limit));
}

#ifndef TARVELIN_FLAT_MEMORY
// The interpreter's PC is a pointer to the byte at PC where the page tables show it, and
// m.cpu.codeBias what the address is less (see CODE_AT_PC).
[[gnu::always_inline]] inline const uint8_t* CodeAt(Machine& m, uint16_t pc) {
    uintptr_t base = m.memory.readBase[pc >> 8];
    m.cpu.codeBias = base;
    return reinterpret_cast<const uint8_t*>(base + pc);
}

struct CodePlace {
    const uint8_t* pc;
    bool straddles; // the bytes are a copy
};

// Where the instruction at pc finds its bytes: its page, which may run on into the next page
// where the next is mapped right after it, else a copy of its three bytes in m.cpu.straddle at
// the same offset from a page's start as pc.
[[gnu::noinline]] CodePlace LocateCode(Machine& m, uint16_t pc) {
    int page = pc >> 8;
    uintptr_t base = m.memory.readBase[page];
    if ((pc & 0xFF) < 0xFE || (page < 0xFF && m.memory.readBase[page + 1] == base))
        return {CodeAt(m, pc), false};
    uint8_t* bytes = m.cpu.straddle + (pc & 0xFF);
    for (int i = 0; i < 3; i++)
        bytes[i] = ReadMemory(m, static_cast<uint16_t>(pc + i));
    m.cpu.codeBias = reinterpret_cast<uintptr_t>(m.cpu.straddle) - (pc & 0xFF00);
    return {bytes, true};
}

// The slice's cycle of an access `before` cycles ahead of the instruction's last one.
[[gnu::always_inline]] inline int32_t AccessCycle(const Machine& m, uint8_t op, int32_t cycles,
                                                  int32_t before) {
    return cycles + (IsCmos(m) ? CmosCycles[op] : InstrCycles[op]) - 1 - before;
}

// A dummy read or write in the I/O space, at the instruction's cycle `before` its last one;
// returns the next `stop` (an I/O access may change an interrupt line). Out of line: the dummy
// accesses of the I/O space are rare, and the interpreter stays smaller without them.
[[gnu::noinline, gnu::cold]] int32_t DummyIORead(Machine& m, uint16_t address, uint8_t op,
                                                 int32_t before, uint8_t p, int32_t limit,
                                                 int32_t cycles) {
    m.cpu.AccessAt = AccessCycle(m, op, cycles, before);
    (void)ReadIOSpace(m, address);
    return InterruptStop(m, p, limit, cycles);
}

[[gnu::noinline, gnu::cold]] int32_t DummyIOWrite(Machine& m, uint16_t address, uint8_t value,
                                                  uint8_t op, int32_t before, uint8_t p,
                                                  int32_t limit, int32_t cycles) {
    m.cpu.AccessAt = AccessCycle(m, op, cycles, before);
    WriteBus(m, address, value);
    return InterruptStop(m, p, limit, cycles);
}
#endif

} // namespace

void ResetProcessor(Machine& m) {
    m.cpu.A = m.cpu.X = m.cpu.Y = 0;
    m.cpu.P = FlagAlways;
    m.cpu.SP = 0xFF;
    m.cpu.PC = static_cast<uint16_t>(ReadMemory(m, 0xFFFC) | ReadMemory(m, 0xFFFD) << 8);
    m.cpu.nmiPending = m.cpu.waiting = m.cpu.lagI = false;
    for (bool& traced : m.cpu.invalidTraced)
        traced = false;
}

bool IsTrapped(Machine& m) {
    uint8_t op = ReadMemory(m, m.cpu.PC);
    if (IsStopOpcode(m, op)) return true;
    uint16_t operand = static_cast<uint16_t>(ReadMemory(m, (m.cpu.PC + 1) & 0xFFFF) |
                                             ReadMemory(m, (m.cpu.PC + 2) & 0xFFFF) << 8);
    if (op == 0x4C) return operand == m.cpu.PC;
    if (ReadMemory(m, (m.cpu.PC + 1) & 0xFFFF) != 0xFE) return false;
    switch (op) {
    case 0x10: return !(m.cpu.P & FlagN);
    case 0x30: return m.cpu.P & FlagN;
    case 0x50: return !(m.cpu.P & FlagV);
    case 0x70: return m.cpu.P & FlagV;
    case 0x90: return !(m.cpu.P & FlagC);
    case 0xB0: return m.cpu.P & FlagC;
    case 0xD0: return !(m.cpu.P & FlagZ);
    case 0xF0: return m.cpu.P & FlagZ;
    case 0x80: return IsCmos(m);
    default: return false;
    }
}

// The interpreter: one label per opcode, dispatched through a table of label addresses.
// Registers and the cycle count stay in locals; AccessAt is published before I/O and the
// writes the beam watches, as the cycle of the access.
// Not static, and aligned: so built, the interpreter ran 2-3 % faster in the benchmark than as a
// static function, where the compiler lays it out otherwise, and less at the mercy of where the
// code before it ends.
void Interpret(Machine& m, const int32_t limit);
[[gnu::aligned(64)]] void Interpret(Machine& m, const int32_t limit) {
    uint8_t A = m.cpu.A, X = m.cpu.X, Y = m.cpu.Y, SP = m.cpu.SP;
    uint8_t P = static_cast<uint8_t>((m.cpu.P | FlagAlways) & ~FlagB);
#ifdef TARVELIN_FLAT_MEMORY
    uint16_t PC = m.cpu.PC;
#else
    const uint8_t* pc = CodeAt(m, m.cpu.PC);
#endif
    uint16_t ea;
    uint8_t v, lowByte;
    [[maybe_unused]] uint8_t op = 0; // the opcode, for the cycle of an access
    m.cpu.AccessAt = 0;
    // Interrupts are looked at when the slice reaches `stop` (see InterruptStop). CLI, SEI and
    // PLP change I for the look after the next instruction: m.cpu.oldI holds the one before them.
    int32_t stop = m.cpu.lagI ? 0 : InterruptStop(m, P, limit, 0);
    // The cycles left until stop: the slice's cycle count is stop - left.
    int32_t left = stop, nextStop;
    [[maybe_unused]] uint8_t io; // an I/O read, while the interrupts are looked at

#define ROW(h)                                                                                     \
    &&op_##h##0, &&op_##h##1, &&op_##h##2, &&op_##h##3, &&op_##h##4, &&op_##h##5, &&op_##h##6,     \
        &&op_##h##7, &&op_##h##8, &&op_##h##9, &&op_##h##A, &&op_##h##B, &&op_##h##C, &&op_##h##D, \
        &&op_##h##E, &&op_##h##F
    static const void* const dispatch[256] = {ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5),
                                              ROW(6), ROW(7), ROW(8), ROW(9), ROW(A), ROW(B),
                                              ROW(C), ROW(D), ROW(E), ROW(F)};
#undef ROW

// The slice's cycle count, and a new stop.
#define CYCLES() (stop - left)
#define SET_STOP(at) (nextStop = (at), left += nextStop - stop, stop = nextStop)

// Every bus cycle of an instruction is one of the accesses below, made in the processor's order.
// MEM_READ and MEM_WRITE reach memory outside the I/O space (the program, the zero page, the
// stack, the vectors); READ and WRITE a data address, which may be I/O, on the instruction's last
// cycle (READ_AHEAD `before` cycles ahead of it). PEEK and POKE are the dummy cycles only memory
// sees (a read of the program, the zero page or the stack; a zero-page write of the unchanged
// value): nothing can tell them, so only the flat build, which records every cycle, makes them.
// The dummy accesses of a data address are made where SEEN says something sees them, through
// DUMMY_IO_READ and DUMMY_IO_WRITE.
#ifdef TARVELIN_FLAT_MEMORY
// Built so for cpu_step_tests: 64 KiB of plain RAM, no I/O page and no ROM, and every cycle
// reported to RecordBusCycle.
#define MEM_READ(a) RecordedRead(m, a)
#define MEM_WRITE(a, value) RecordedWrite(m, a, value)
#define DUMMY(...) __VA_ARGS__
#define SEEN(a) true
#define READ_AHEAD(a, before) MEM_READ(a)
#define WRITE(a, value) MEM_WRITE(a, value)
#define DUMMY_IO_READ(a, before) (void)MEM_READ(a)
#define DUMMY_IO_WRITE(a, value, before) MEM_WRITE(a, value)
#define FETCH() MEM_READ(PC++)
#define CODE_BYTE() MEM_READ(PC)
#define PC_NOW() PC
#define JUMP(a) (PC = (a))
#define MOVE_PC(n) (PC = static_cast<uint16_t>(PC + (n)))
#define JUMP_RELATIVE(offset, crossed)                                                             \
    do {                                                                                           \
        auto to_ = static_cast<uint16_t>(PC + (offset));                                           \
        crossed = ((to_ ^ PC) >> 8) != 0;                                                          \
        PC = to_;                                                                                  \
    } while (0)
#define CODE_AT_PC() (void)0
#define FORGET_CODE() (void)0
#else
// An instruction's bytes: pc points at the byte at PC, and PC is pc less m.cpu.codeBias. Every
// page a read maps is 256-byte aligned, so pc's low byte is PC's, and the three bytes of an
// instruction that starts below $xxFE lie in pc's page. One at $xxFE or $xxFF, and one reached
// by running on from there ($xx00, where pc may be past the page it came from), looks its bytes
// up again; a copy of them makes the interrupts be looked at after it, where pc is looked up
// again. An I/O access may change the page tables: pc is looked up again after each.
#define CODE_AT_PC()                                                                               \
    if (static_cast<uint8_t>(reinterpret_cast<uintptr_t>(pc) + 2) < 3) [[unlikely]] {              \
        CodePlace place_ = LocateCode(m, PC_NOW());                                                \
        pc = place_.pc;                                                                            \
        if (place_.straddles) SET_STOP(CYCLES());                                                  \
    }
#define FORGET_CODE() (pc = CodeAt(m, PC_NOW()))
#define FETCH() (*pc++)
#define CODE_BYTE() (*pc)
#define PC_NOW() static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pc) - m.cpu.codeBias)
#define JUMP(a) (pc = CodeAt(m, a))
#define MOVE_PC(n) (pc += (n))
// A branch: within the page pc moves by the offset, else it is looked up.
#define JUMP_RELATIVE(offset, crossed)                                                             \
    do {                                                                                           \
        uintptr_t to_ = reinterpret_cast<uintptr_t>(pc) + (offset);                                \
        crossed = ((to_ ^ reinterpret_cast<uintptr_t>(pc)) >> 8) != 0;                             \
        if (crossed) [[unlikely]]                                                                  \
            JUMP(static_cast<uint16_t>(PC_NOW() + (offset)));                                      \
        else                                                                                       \
            pc = reinterpret_cast<const uint8_t*>(to_);                                            \
    } while (0)
#define MEM_READ(a) ReadMemory(m, a)
#define MEM_WRITE(a, value) WriteMemory(m, a, value)
#define DUMMY(...) (void)0
#define SEEN(a) IsIOSpace(a)
// AccessCycle's sum written out: so built, the interpreter ran 5-8 % faster in the benchmark.
#define ACCESS_CYCLE(before)                                                                       \
    (CYCLES() + (IsCmos(m) ? CmosCycles[op] : InstrCycles[op]) - 1 - (before))
// $C000-$CFFF through the I/O handlers and the slots; an I/O access may change an interrupt line.
#define READ_AHEAD(a, before)                                                                      \
    (IsIOSpace(a) ? (m.cpu.AccessAt = ACCESS_CYCLE(before), io = ReadIOSpace(m, a),                \
                     SET_STOP(InterruptStop(m, P, limit, CYCLES())), FORGET_CODE(), io)            \
                  : ReadMemory(m, a))
// All writes through WriteBus; only those a device sees publish their cycle: I/O, and the pages
// the beam watches.
#define WRITE(a, value)                                                                            \
    do {                                                                                           \
        if ((a) > 0xBFFF || m.video.watched[(a) >> 8]) {                                           \
            m.cpu.AccessAt = ACCESS_CYCLE(0);                                                      \
            WriteBus(m, a, value);                                                                 \
            if (IsIOSpace(a)) SET_STOP(InterruptStop(m, P, limit, CYCLES())), FORGET_CODE();       \
        } else {                                                                                   \
            WriteBus(m, a, value);                                                                 \
        }                                                                                          \
    } while (0)
// The dummy accesses of an address in the I/O space.
#define DUMMY_IO_READ(a, before)                                                                   \
    (SET_STOP(DummyIORead(m, a, op, before, P, limit, CYCLES())), FORGET_CODE())
#define DUMMY_IO_WRITE(a, value, before)                                                           \
    (SET_STOP(DummyIOWrite(m, a, value, op, before, P, limit, CYCLES())), FORGET_CODE())
#endif
#define READ(a) READ_AHEAD(a, 0)
#define PEEK(a) DUMMY((void)MEM_READ(static_cast<uint16_t>(a)))
#define POKE(a, value) DUMMY(MEM_WRITE(a, value))

// Operand fetches and effective addresses; two-byte values low byte first.
#define FETCH16() (lowByte = FETCH(), static_cast<uint16_t>(lowByte | FETCH() << 8))
// An operand byte not used: read all the same.
#define SKIP()                                                                                     \
    PEEK(PC);                                                                                      \
    MOVE_PC(1)
// An implied operand: the processor reads the next byte and leaves it.
#define IMPLIED() PEEK(PC)
#define ZP() (ea = FETCH())
// Indexed zero page: the base address is read while the index is added.
#define ZPX() (v = FETCH(), PEEK(v), ea = static_cast<uint8_t>(v + X))
#define ZPY() (v = FETCH(), PEEK(v), ea = static_cast<uint8_t>(v + Y))
#define ABS() (ea = FETCH16())
#define POINTER(p)                                                                                 \
    (lowByte = MEM_READ(p),                                                                        \
     static_cast<uint16_t>(lowByte | MEM_READ(static_cast<uint8_t>((p) + 1)) << 8))
#define INDX() (v = FETCH(), PEEK(v), v = static_cast<uint8_t>(v + X), ea = POINTER(v))
#define ZPI() (v = FETCH(), ea = POINTER(v))
// The address before the carry into its high byte.
#define UNCARRIED(base, index) static_cast<uint16_t>(((base)&0xFF00) | (((base) + (index)) & 0xFF))
// The cycle an indexed access spends on the carry: the NMOS chip reads the address before the
// carry (a soft switch sees it), the 65C02 the instruction's last byte again.
#define CARRY_CYCLE(base, index, before)                                                           \
    if (SEEN(UNCARRIED(base, index))) {                                                            \
        if (IsCmos(m))                                                                             \
            PEEK(PC - 1);                                                                          \
        else                                                                                       \
            DUMMY_IO_READ(UNCARRIED(base, index), before);                                         \
    }
// Indexed reads take that cycle only when the index carries into the high byte.
#define INDEXED_READ(base, index)                                                                  \
    do {                                                                                           \
        uint16_t readBase_ = (base);                                                               \
        unsigned carry_ = ((readBase_ & 0xFF) + (index)) >> 8;                                     \
        left -= carry_;                                                                            \
        ea = static_cast<uint16_t>(readBase_ + (index));                                           \
        if (carry_) { CARRY_CYCLE(readBase_, index, 1); }                                          \
    } while (0)
// Indexed stores and read-modify-writes always take it (`before` the last cycle).
#define INDEXED(base, index, before)                                                               \
    do {                                                                                           \
        uint16_t indexBase_ = (base);                                                              \
        ea = static_cast<uint16_t>(indexBase_ + (index));                                          \
        CARRY_CYCLE(indexBase_, index, before);                                                    \
    } while (0)
#define ABSX_R() INDEXED_READ(FETCH16(), X)
#define ABSY_R() INDEXED_READ(FETCH16(), Y)
#define INDY_R()                                                                                   \
    v = FETCH();                                                                                   \
    INDEXED_READ(POINTER(v), Y)
#define ABSX_W() INDEXED(FETCH16(), X, 1)
#define ABSY_W() INDEXED(FETCH16(), Y, 1)
#define INDY_W()                                                                                   \
    v = FETCH();                                                                                   \
    INDEXED(POINTER(v), Y, 1)
#define ABSX_RMW() INDEXED(FETCH16(), X, 3)
#define ABSY_RMW() INDEXED(FETCH16(), Y, 3)
#define INDY_RMW()                                                                                 \
    v = FETCH();                                                                                   \
    INDEXED(POINTER(v), Y, 3)
// The stack; pulls start with the read of the next byte and of the stack where S points.
#define PUSH(value) MEM_WRITE(static_cast<uint16_t>(0x100 + SP--), (value))
#define PULL() MEM_READ(static_cast<uint16_t>(0x100 + ++SP))
#define PULLS_START()                                                                              \
    IMPLIED();                                                                                     \
    PEEK(static_cast<uint16_t>(0x100 + SP))
#define PULL_P() (P = static_cast<uint8_t>((PULL() | FlagAlways) & ~FlagB))
#define SETNZ(value) (P = (P & ~(FlagN | FlagZ)) | NZ.bits[value])
#define DISPATCH()                                                                                 \
    if (left <= 0) goto interrupts;                                                                \
    CODE_AT_PC();                                                                                  \
    goto* dispatch[FETCH()]
#define NEXT(op)                                                                                   \
    left -= InstrCycles[0x##op];                                                                   \
    DISPATCH()
#define NEXT_CMOS(op)                                                                              \
    left -= CmosCycles[0x##op];                                                                    \
    DISPATCH()
// Each opcode's code sets op to its constant: op is not live across the dispatch, and the
// accesses' cycles fold.
#define OP(code) op_##code : op = 0x##code;
// An opcode whose meaning depends on the processor: the 65C02's, else the NMOS one at nmos_XX,
// or the NMOS one, else the 65C02's at cmos_XX.
#define CMOS_ONLY(op)                                                                              \
    if (!IsCmos(m)) goto nmos_##op
#define NMOS_ONLY(op)                                                                              \
    if (IsCmos(m)) goto cmos_##op
#define UNDOCUMENTED(op)                                                                           \
    if (!m.cpu.invalidTraced[0x##op]) TraceInvalid(m, 0x##op, static_cast<uint16_t>(PC_NOW() - 1))
#define NMOS(op) nmos_##op : UNDOCUMENTED(op);
// The 65C02's undefined opcodes: no-operations whose bus cycles are those of `bus`.
#define CMOS_NOP(op, bus)                                                                          \
    cmos_##op : UNDOCUMENTED(op);                                                                  \
    bus;                                                                                           \
    NEXT_CMOS(op);
// The no-operations' bus cycles: one byte, an immediate operand, a zero-page or zero-page
// indexed read, an absolute operand (read twice on the 65C02).
#define NOP_1() (void)0
#define NOP_IMM() SKIP()
#define NOP_ZP() ZP(), PEEK(ea)
#define NOP_ZPX() ZPX(), PEEK(ea)
#define NOP_ABS()                                                                                  \
    SKIP();                                                                                        \
    SKIP();                                                                                        \
    PEEK(PC - 1)
// JAM, STP, WAI: the opcode runs again and again until a reset (or, for WAI, an interrupt).
#define STOP() MOVE_PC(-1)
// BRK, IRQ and NMI: PC and P pushed, I set (and D cleared on the 65C02), PC from the vector.
#define ENTER(b, vector)                                                                           \
    do {                                                                                           \
        uint16_t back_ = PC_NOW();                                                                 \
        PUSH(back_ >> 8);                                                                          \
        PUSH(back_ & 0xFF);                                                                        \
        PUSH(P | (b) | FlagAlways);                                                                \
        P |= FlagI;                                                                                \
        if (IsCmos(m)) P &= ~FlagD;                                                                \
        lowByte = MEM_READ(vector);                                                                \
        JUMP(static_cast<uint16_t>(lowByte | MEM_READ((vector) + 1) << 8));                        \
    } while (0)
// The I flag changes for the interrupt look after the next instruction, when a line is active
// or may come by then (else no look sees the difference).
#define LAG_I(change)                                                                              \
    if (m.cards.irq || left < 16) {                                                                \
        m.cpu.oldI = P & FlagI;                                                                    \
        m.cpu.lagI = true;                                                                         \
        SET_STOP(CYCLES());                                                                        \
    }                                                                                              \
    change

// Instruction bodies.
#define LOAD(reg, value)                                                                           \
    reg = value;                                                                                   \
    SETNZ(reg)
#define CMPR(reg, value)                                                                           \
    do {                                                                                           \
        uint8_t m_ = (value);                                                                      \
        P = (P & ~(FlagN | FlagZ | FlagC)) | NZ.bits[static_cast<uint8_t>(reg - m_)] |             \
            (reg >= m_ ? FlagC : 0);                                                               \
    } while (0)
#define BITTEST(value)                                                                             \
    do {                                                                                           \
        uint8_t m_ = (value);                                                                      \
        P = (P & ~(FlagN | FlagV | FlagZ)) | (m_ & (FlagN | FlagV)) | ((A & m_) ? 0 : FlagZ);      \
    } while (0)
// ADC and SBC; in decimal mode they take one cycle more on the 65C02, which reads the operand's
// address again then (`again`).
#define ARITHMETIC(binary, decimal, operand, again)                                                \
    do {                                                                                           \
        uint8_t m_ = (operand);                                                                    \
        if (P & FlagD) {                                                                           \
            bool cmos_ = IsCmos(m);                                                                \
            Outcome o_ = decimal(A, m_, P, cmos_);                                                 \
            A = o_.result;                                                                         \
            P = o_.status;                                                                         \
            if (cmos_) {                                                                           \
                left--;                                                                            \
                again;                                                                             \
            }                                                                                      \
        } else {                                                                                   \
            A = binary(A, m_, P);                                                                  \
        }                                                                                          \
    } while (0)
#define READ_AGAIN()                                                                               \
    if (SEEN(ea)) DUMMY_IO_READ(ea, 0)
#define ADC(operand) ARITHMETIC(AddBinary, AddDecimal, operand, READ_AGAIN())
#define SBC(operand) ARITHMETIC(SubtractBinary, SubtractDecimal, operand, READ_AGAIN())
// With an immediate operand the 65C02's decimal cycle reads $007F (ADC) or $00B8 (SBC), as the
// single-step data shows.
#define ADC_IMMEDIATE() ARITHMETIC(AddBinary, AddDecimal, FETCH(), PEEK(0x7F))
#define SBC_IMMEDIATE() ARITHMETIC(SubtractBinary, SubtractDecimal, FETCH(), PEEK(0xB8))
#define ASLV() (P = (P & ~FlagC) | (v >> 7), v = static_cast<uint8_t>(v << 1), SETNZ(v))
#define LSRV() (P = (P & ~FlagC) | (v & 1), v >>= 1, SETNZ(v))
#define ROLV()                                                                                     \
    do {                                                                                           \
        uint8_t c_ = P & FlagC;                                                                    \
        P = (P & ~FlagC) | (v >> 7);                                                               \
        v = static_cast<uint8_t>(v << 1 | c_);                                                     \
        SETNZ(v);                                                                                  \
    } while (0)
#define RORV()                                                                                     \
    do {                                                                                           \
        uint8_t c_ = P & FlagC;                                                                    \
        P = (P & ~FlagC) | (v & 1);                                                                \
        v = static_cast<uint8_t>(v >> 1 | c_ << 7);                                                \
        SETNZ(v);                                                                                  \
    } while (0)
#define INCV() (v = static_cast<uint8_t>(v + 1), SETNZ(v))
#define DECV() (v = static_cast<uint8_t>(v - 1), SETNZ(v))
// The NMOS chip's combined read-modify-write instructions.
#define SLO()                                                                                      \
    ASLV();                                                                                        \
    LOAD(A, A | v)
#define RLA()                                                                                      \
    ROLV();                                                                                        \
    LOAD(A, A& v)
#define SRE()                                                                                      \
    LSRV();                                                                                        \
    LOAD(A, A ^ v)
#define RRA()                                                                                      \
    RORV();                                                                                        \
    ADC(v)
#define DCP()                                                                                      \
    v = static_cast<uint8_t>(v - 1);                                                               \
    CMPR(A, v)
#define ISC()                                                                                      \
    v = static_cast<uint8_t>(v + 1);                                                               \
    SBC(v)
#define LAX(value)                                                                                 \
    A = X = (value);                                                                               \
    SETNZ(A)
// The 65C02's bit set and reset: Z from A AND the old value.
#define TSB()                                                                                      \
    P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ);                                                      \
    v |= A
#define TRB()                                                                                      \
    P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ);                                                      \
    v &= static_cast<uint8_t>(~A)
// Read-modify-write: the NMOS chip writes the unchanged value back before the result, the
// 65C02 reads the address a second time; in the zero page (memory directly) and at an absolute
// address (through the bus).
#define RMW_ZP(mode, body)                                                                         \
    mode;                                                                                          \
    v = MEM_READ(ea);                                                                              \
    DUMMY(if (IsCmos(m)) PEEK(ea); else POKE(ea, v));                                              \
    body;                                                                                          \
    MEM_WRITE(ea, v)
#define RMW_ABS(mode, body)                                                                        \
    mode;                                                                                          \
    v = READ_AHEAD(ea, 2);                                                                         \
    if (SEEN(ea)) {                                                                                \
        if (IsCmos(m))                                                                             \
            DUMMY_IO_READ(ea, 1);                                                                  \
        else                                                                                       \
            DUMMY_IO_WRITE(ea, v, 1);                                                              \
    }                                                                                              \
    body;                                                                                          \
    WRITE(ea, v)
// Shifts and rotates abs,X: 7 cycles on the NMOS chip, 6 and a page crossing on the 65C02.
#define SHIFT_ABSX(op, body)                                                                       \
    if (IsCmos(m)) {                                                                               \
        RMW_ABS(ABSX_R(), body);                                                                   \
        NEXT_CMOS(op);                                                                             \
    }                                                                                              \
    RMW_ABS(ABSX_RMW(), body);                                                                     \
    NEXT(op)
// The NMOS stores of a register AND (high byte of the base + 1); they differ from chip to chip.
#define STORE_AND_HIGH(base, index, value)                                                         \
    do {                                                                                           \
        uint16_t storeBase_ = (base);                                                              \
        INDEXED(storeBase_, index, 1);                                                             \
        auto value_ = static_cast<uint8_t>((value) & ((storeBase_ >> 8) + 1));                     \
        WRITE(ea, value_);                                                                         \
    } while (0)
// A taken branch costs one cycle more, reading the next opcode, and another when it lands in
// another page, reading the target before the carry into its high byte.
// The target before the carry into its high byte.
#define UNCARRIED_TARGET(offset) static_cast<uint16_t>((PC & 0xFF00) | ((PC + (offset)) & 0xFF))
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        int8_t offset_ = static_cast<int8_t>(FETCH());                                             \
        if (cond) {                                                                                \
            bool crossed_;                                                                         \
            PEEK(PC);                                                                              \
            DUMMY(if (UNCARRIED_TARGET(offset_) != static_cast<uint16_t>(PC + offset_))            \
                      PEEK(UNCARRIED_TARGET(offset_)));                                            \
            JUMP_RELATIVE(offset_, crossed_);                                                      \
            left -= 1 + crossed_;                                                                  \
        }                                                                                          \
    } while (0)
// The 65C02's zero-page bit instructions. BBR and BBS write the byte they test back unchanged,
// and read the target before the carry into its high byte, taken or not (single-step data).
#define RMB(n) RMW_ZP(ZP(), v &= static_cast<uint8_t>(~(1 << (n))))
#define SMB(n) RMW_ZP(ZP(), v |= static_cast<uint8_t>(1 << (n)))
#define BBX(n, set)                                                                                \
    do {                                                                                           \
        ZP();                                                                                      \
        v = MEM_READ(ea);                                                                          \
        POKE(ea, v);                                                                               \
        bool taken_ = ((v >> (n)) & 1) == (set);                                                   \
        int8_t offset_ = static_cast<int8_t>(FETCH());                                             \
        PEEK(UNCARRIED_TARGET(offset_));                                                           \
        if (taken_) {                                                                              \
            [[maybe_unused]] bool crossed_;                                                        \
            JUMP_RELATIVE(offset_, crossed_);                                                      \
        }                                                                                          \
    } while (0)

    if (left > 0) {
        CODE_AT_PC();
        goto* dispatch[FETCH()];
    }
    goto interrupts; // one is due before the first instruction

    // One line an opcode, in opcode order.
    // clang-format off
    // ---- row 0
    OP(00) {
        SKIP(); // BRK's padding byte
        ENTER(FlagB, 0xFFFE);
        NEXT(00);
    }
    OP(01) { INDX(); LOAD(A, A | READ(ea)); NEXT(01); }
    OP(02) { NMOS_ONLY(02); UNDOCUMENTED(02); STOP(); NEXT(02); } CMOS_NOP(02, NOP_IMM())
    OP(03) { NMOS_ONLY(03); UNDOCUMENTED(03); RMW_ABS(INDX(), SLO()); NEXT(03); } CMOS_NOP(03, NOP_1())
    OP(04) { CMOS_ONLY(04); RMW_ZP(ZP(), TSB()); NEXT_CMOS(04); } NMOS(04) { NOP_ZP(); NEXT(04); }
    OP(05) { ZP(); LOAD(A, A | MEM_READ(ea)); NEXT(05); }
    OP(06) { RMW_ZP(ZP(), ASLV()); NEXT(06); }
    OP(07) { CMOS_ONLY(07); RMB(0); NEXT_CMOS(07); } NMOS(07) { RMW_ZP(ZP(), SLO()); NEXT(07); }
    OP(08) { IMPLIED(); PUSH(P | FlagB | FlagAlways); NEXT(08); }
    OP(09) { LOAD(A, A | FETCH()); NEXT(09); }
    OP(0A) { IMPLIED(); v = A; ASLV(); A = v; NEXT(0A); }
    OP(0B) { NMOS_ONLY(0B); UNDOCUMENTED(0B); LOAD(A, A & FETCH()); P = (P & ~FlagC) | (A >> 7); NEXT(0B); } CMOS_NOP(0B, NOP_1())
    OP(0C) { CMOS_ONLY(0C); RMW_ABS(ABS(), TSB()); NEXT_CMOS(0C); } NMOS(0C) { SKIP(); SKIP(); NEXT(0C); }
    OP(0D) { ABS(); LOAD(A, A | READ(ea)); NEXT(0D); }
    OP(0E) { RMW_ABS(ABS(), ASLV()); NEXT(0E); }
    OP(0F) { CMOS_ONLY(0F); BBX(0, 0); NEXT_CMOS(0F); } NMOS(0F) { RMW_ABS(ABS(), SLO()); NEXT(0F); }
    // ---- row 1
    OP(10) { BRANCH(!(P & FlagN)); NEXT(10); }
    OP(11) { INDY_R(); LOAD(A, A | READ(ea)); NEXT(11); }
    OP(12) { CMOS_ONLY(12); ZPI(); LOAD(A, A | READ(ea)); NEXT_CMOS(12); } NMOS(12) { STOP(); NEXT(12); }
    OP(13) { NMOS_ONLY(13); UNDOCUMENTED(13); RMW_ABS(INDY_RMW(), SLO()); NEXT(13); } CMOS_NOP(13, NOP_1())
    OP(14) { CMOS_ONLY(14); RMW_ZP(ZP(), TRB()); NEXT_CMOS(14); } NMOS(14) { NOP_ZPX(); NEXT(14); }
    OP(15) { ZPX(); LOAD(A, A | MEM_READ(ea)); NEXT(15); }
    OP(16) { RMW_ZP(ZPX(), ASLV()); NEXT(16); }
    OP(17) { CMOS_ONLY(17); RMB(1); NEXT_CMOS(17); } NMOS(17) { RMW_ZP(ZPX(), SLO()); NEXT(17); }
    OP(18) { IMPLIED(); P &= ~FlagC; NEXT(18); }
    OP(19) { ABSY_R(); LOAD(A, A | READ(ea)); NEXT(19); }
    OP(1A) { CMOS_ONLY(1A); IMPLIED(); A++; SETNZ(A); NEXT_CMOS(1A); } NMOS(1A) { IMPLIED(); NEXT(1A); }
    OP(1B) { NMOS_ONLY(1B); UNDOCUMENTED(1B); RMW_ABS(ABSY_RMW(), SLO()); NEXT(1B); } CMOS_NOP(1B, NOP_1())
    OP(1C) { CMOS_ONLY(1C); RMW_ABS(ABS(), TRB()); NEXT_CMOS(1C); } NMOS(1C) { ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(1C); }
    OP(1D) { ABSX_R(); LOAD(A, A | READ(ea)); NEXT(1D); }
    OP(1E) { SHIFT_ABSX(1E, ASLV()); }
    OP(1F) { CMOS_ONLY(1F); BBX(1, 0); NEXT_CMOS(1F); } NMOS(1F) { RMW_ABS(ABSX_RMW(), SLO()); NEXT(1F); }
    // ---- row 2
    OP(20) {
        // The return address is pushed before the target's high byte is read.
        uint8_t low = FETCH();
        PEEK(0x100 + SP);
        uint16_t back = PC_NOW();
        PUSH(back >> 8);
        PUSH(back & 0xFF);
        JUMP(static_cast<uint16_t>(low | CODE_BYTE() << 8));
        NEXT(20);
    }
    OP(21) { INDX(); LOAD(A, A & READ(ea)); NEXT(21); }
    OP(22) { NMOS_ONLY(22); UNDOCUMENTED(22); STOP(); NEXT(22); } CMOS_NOP(22, NOP_IMM())
    OP(23) { NMOS_ONLY(23); UNDOCUMENTED(23); RMW_ABS(INDX(), RLA()); NEXT(23); } CMOS_NOP(23, NOP_1())
    OP(24) { ZP(); BITTEST(MEM_READ(ea)); NEXT(24); }
    OP(25) { ZP(); LOAD(A, A & MEM_READ(ea)); NEXT(25); }
    OP(26) { RMW_ZP(ZP(), ROLV()); NEXT(26); }
    OP(27) { CMOS_ONLY(27); RMB(2); NEXT_CMOS(27); } NMOS(27) { RMW_ZP(ZP(), RLA()); NEXT(27); }
    OP(28) { PULLS_START(); LAG_I(PULL_P()); NEXT(28); }
    OP(29) { LOAD(A, A & FETCH()); NEXT(29); }
    OP(2A) { IMPLIED(); v = A; ROLV(); A = v; NEXT(2A); }
    OP(2B) { NMOS_ONLY(2B); UNDOCUMENTED(2B); LOAD(A, A & FETCH()); P = (P & ~FlagC) | (A >> 7); NEXT(2B); } CMOS_NOP(2B, NOP_1())
    OP(2C) { ABS(); BITTEST(READ(ea)); NEXT(2C); }
    OP(2D) { ABS(); LOAD(A, A & READ(ea)); NEXT(2D); }
    OP(2E) { RMW_ABS(ABS(), ROLV()); NEXT(2E); }
    OP(2F) { CMOS_ONLY(2F); BBX(2, 0); NEXT_CMOS(2F); } NMOS(2F) { RMW_ABS(ABS(), RLA()); NEXT(2F); }
    // ---- row 3
    OP(30) { BRANCH(P & FlagN); NEXT(30); }
    OP(31) { INDY_R(); LOAD(A, A & READ(ea)); NEXT(31); }
    OP(32) { CMOS_ONLY(32); ZPI(); LOAD(A, A & READ(ea)); NEXT_CMOS(32); } NMOS(32) { STOP(); NEXT(32); }
    OP(33) { NMOS_ONLY(33); UNDOCUMENTED(33); RMW_ABS(INDY_RMW(), RLA()); NEXT(33); } CMOS_NOP(33, NOP_1())
    OP(34) { CMOS_ONLY(34); ZPX(); BITTEST(MEM_READ(ea)); NEXT_CMOS(34); } NMOS(34) { NOP_ZPX(); NEXT(34); }
    OP(35) { ZPX(); LOAD(A, A & MEM_READ(ea)); NEXT(35); }
    OP(36) { RMW_ZP(ZPX(), ROLV()); NEXT(36); }
    OP(37) { CMOS_ONLY(37); RMB(3); NEXT_CMOS(37); } NMOS(37) { RMW_ZP(ZPX(), RLA()); NEXT(37); }
    OP(38) { IMPLIED(); P |= FlagC; NEXT(38); }
    OP(39) { ABSY_R(); LOAD(A, A & READ(ea)); NEXT(39); }
    OP(3A) { CMOS_ONLY(3A); IMPLIED(); A--; SETNZ(A); NEXT_CMOS(3A); } NMOS(3A) { IMPLIED(); NEXT(3A); }
    OP(3B) { NMOS_ONLY(3B); UNDOCUMENTED(3B); RMW_ABS(ABSY_RMW(), RLA()); NEXT(3B); } CMOS_NOP(3B, NOP_1())
    OP(3C) { CMOS_ONLY(3C); ABSX_R(); BITTEST(READ(ea)); NEXT_CMOS(3C); } NMOS(3C) { ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(3C); }
    OP(3D) { ABSX_R(); LOAD(A, A & READ(ea)); NEXT(3D); }
    OP(3E) { SHIFT_ABSX(3E, ROLV()); }
    OP(3F) { CMOS_ONLY(3F); BBX(3, 0); NEXT_CMOS(3F); } NMOS(3F) { RMW_ABS(ABSX_RMW(), RLA()); NEXT(3F); }
    // ---- row 4
    OP(40) {
        PULLS_START();
        PULL_P();
        uint8_t low = PULL();
        JUMP(static_cast<uint16_t>(low | PULL() << 8));
        SET_STOP(InterruptStop(m, P, limit, CYCLES()));
        NEXT(40);
    }
    OP(41) { INDX(); LOAD(A, A ^ READ(ea)); NEXT(41); }
    OP(42) { NMOS_ONLY(42); UNDOCUMENTED(42); STOP(); NEXT(42); } CMOS_NOP(42, NOP_IMM())
    OP(43) { NMOS_ONLY(43); UNDOCUMENTED(43); RMW_ABS(INDX(), SRE()); NEXT(43); } CMOS_NOP(43, NOP_1())
    OP(44) { NMOS_ONLY(44); UNDOCUMENTED(44); NOP_ZP(); NEXT(44); } CMOS_NOP(44, NOP_ZP())
    OP(45) { ZP(); LOAD(A, A ^ MEM_READ(ea)); NEXT(45); }
    OP(46) { RMW_ZP(ZP(), LSRV()); NEXT(46); }
    OP(47) { CMOS_ONLY(47); RMB(4); NEXT_CMOS(47); } NMOS(47) { RMW_ZP(ZP(), SRE()); NEXT(47); }
    OP(48) { IMPLIED(); PUSH(A); NEXT(48); }
    OP(49) { LOAD(A, A ^ FETCH()); NEXT(49); }
    OP(4A) { IMPLIED(); v = A; LSRV(); A = v; NEXT(4A); }
    OP(4B) { NMOS_ONLY(4B); UNDOCUMENTED(4B); v = A & FETCH(); LSRV(); A = v; NEXT(4B); } CMOS_NOP(4B, NOP_1())
    OP(4C) { ABS(); JUMP(ea); NEXT(4C); }
    OP(4D) { ABS(); LOAD(A, A ^ READ(ea)); NEXT(4D); }
    OP(4E) { RMW_ABS(ABS(), LSRV()); NEXT(4E); }
    OP(4F) { CMOS_ONLY(4F); BBX(4, 0); NEXT_CMOS(4F); } NMOS(4F) { RMW_ABS(ABS(), SRE()); NEXT(4F); }
    // ---- row 5
    OP(50) { BRANCH(!(P & FlagV)); NEXT(50); }
    OP(51) { INDY_R(); LOAD(A, A ^ READ(ea)); NEXT(51); }
    OP(52) { CMOS_ONLY(52); ZPI(); LOAD(A, A ^ READ(ea)); NEXT_CMOS(52); } NMOS(52) { STOP(); NEXT(52); }
    OP(53) { NMOS_ONLY(53); UNDOCUMENTED(53); RMW_ABS(INDY_RMW(), SRE()); NEXT(53); } CMOS_NOP(53, NOP_1())
    OP(54) { NMOS_ONLY(54); UNDOCUMENTED(54); NOP_ZPX(); NEXT(54); } CMOS_NOP(54, NOP_ZPX())
    OP(55) { ZPX(); LOAD(A, A ^ MEM_READ(ea)); NEXT(55); }
    OP(56) { RMW_ZP(ZPX(), LSRV()); NEXT(56); }
    OP(57) { CMOS_ONLY(57); RMB(5); NEXT_CMOS(57); } NMOS(57) { RMW_ZP(ZPX(), SRE()); NEXT(57); }
    OP(58) { IMPLIED(); LAG_I(P &= ~FlagI); NEXT(58); }
    OP(59) { ABSY_R(); LOAD(A, A ^ READ(ea)); NEXT(59); }
    OP(5A) { CMOS_ONLY(5A); IMPLIED(); PUSH(Y); NEXT_CMOS(5A); } NMOS(5A) { IMPLIED(); NEXT(5A); }
    OP(5B) { NMOS_ONLY(5B); UNDOCUMENTED(5B); RMW_ABS(ABSY_RMW(), SRE()); NEXT(5B); } CMOS_NOP(5B, NOP_1())
    OP(5C) { NMOS_ONLY(5C); UNDOCUMENTED(5C); ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(5C); } CMOS_NOP(5C, NOP_ABS())
    OP(5D) { ABSX_R(); LOAD(A, A ^ READ(ea)); NEXT(5D); }
    OP(5E) { SHIFT_ABSX(5E, LSRV()); }
    OP(5F) { CMOS_ONLY(5F); BBX(5, 0); NEXT_CMOS(5F); } NMOS(5F) { RMW_ABS(ABSX_RMW(), SRE()); NEXT(5F); }
    // ---- row 6
    OP(60) {
        // The pulled address is read before it is moved on to the next instruction.
        PULLS_START();
        uint8_t low = PULL();
        auto back = static_cast<uint16_t>(low | PULL() << 8);
        PEEK(back);
        JUMP(static_cast<uint16_t>(back + 1));
        NEXT(60);
    }
    OP(61) { INDX(); ADC(READ(ea)); NEXT(61); }
    OP(62) { NMOS_ONLY(62); UNDOCUMENTED(62); STOP(); NEXT(62); } CMOS_NOP(62, NOP_IMM())
    OP(63) { NMOS_ONLY(63); UNDOCUMENTED(63); RMW_ABS(INDX(), RRA()); NEXT(63); } CMOS_NOP(63, NOP_1())
    OP(64) { CMOS_ONLY(64); ZP(); MEM_WRITE(ea, 0); NEXT_CMOS(64); } NMOS(64) { NOP_ZP(); NEXT(64); }
    OP(65) { ZP(); ADC(MEM_READ(ea)); NEXT(65); }
    OP(66) { RMW_ZP(ZP(), RORV()); NEXT(66); }
    OP(67) { CMOS_ONLY(67); RMB(6); NEXT_CMOS(67); } NMOS(67) { RMW_ZP(ZP(), RRA()); NEXT(67); }
    OP(68) { PULLS_START(); A = PULL(); SETNZ(A); NEXT(68); }
    OP(69) { ADC_IMMEDIATE(); NEXT(69); }
    OP(6A) { IMPLIED(); v = A; RORV(); A = v; NEXT(6A); }
    OP(6B) { NMOS_ONLY(6B); UNDOCUMENTED(6B); Outcome o = ArrNmos(static_cast<uint8_t>(A & FETCH()), P); A = o.result; P = o.status; NEXT(6B); } CMOS_NOP(6B, NOP_1())
    OP(6C) {
        ea = FETCH16();
        if (IsCmos(m)) {
            // The 65C02 reads the pointer's high byte a second time.
            uint8_t low = READ_AHEAD(ea, 2);
            ea = static_cast<uint16_t>(ea + 1);
            JUMP(static_cast<uint16_t>(low | READ_AHEAD(ea, 1) << 8));
            READ_AGAIN();
            NEXT_CMOS(6C);
        }
        uint8_t low = READ_AHEAD(ea, 1);
        // The NMOS chip does not carry into the pointer's high byte.
        if ((ea & 0xFF) == 0xFF) TraceIndirectJump(ea);
        ea = static_cast<uint16_t>((ea & 0xFF00) | ((ea + 1) & 0xFF));
        JUMP(static_cast<uint16_t>(low | READ(ea) << 8));
        NEXT(6C);
    }
    OP(6D) { ABS(); ADC(READ(ea)); NEXT(6D); }
    OP(6E) { RMW_ABS(ABS(), RORV()); NEXT(6E); }
    OP(6F) { CMOS_ONLY(6F); BBX(6, 0); NEXT_CMOS(6F); } NMOS(6F) { RMW_ABS(ABS(), RRA()); NEXT(6F); }
    // ---- row 7
    OP(70) { BRANCH(P & FlagV); NEXT(70); }
    OP(71) { INDY_R(); ADC(READ(ea)); NEXT(71); }
    OP(72) { CMOS_ONLY(72); ZPI(); ADC(READ(ea)); NEXT_CMOS(72); } NMOS(72) { STOP(); NEXT(72); }
    OP(73) { NMOS_ONLY(73); UNDOCUMENTED(73); RMW_ABS(INDY_RMW(), RRA()); NEXT(73); } CMOS_NOP(73, NOP_1())
    OP(74) { CMOS_ONLY(74); ZPX(); MEM_WRITE(ea, 0); NEXT_CMOS(74); } NMOS(74) { NOP_ZPX(); NEXT(74); }
    OP(75) { ZPX(); ADC(MEM_READ(ea)); NEXT(75); }
    OP(76) { RMW_ZP(ZPX(), RORV()); NEXT(76); }
    OP(77) { CMOS_ONLY(77); RMB(7); NEXT_CMOS(77); } NMOS(77) { RMW_ZP(ZPX(), RRA()); NEXT(77); }
    OP(78) { IMPLIED(); LAG_I(P |= FlagI); NEXT(78); }
    OP(79) { ABSY_R(); ADC(READ(ea)); NEXT(79); }
    OP(7A) { CMOS_ONLY(7A); PULLS_START(); Y = PULL(); SETNZ(Y); NEXT_CMOS(7A); } NMOS(7A) { IMPLIED(); NEXT(7A); }
    OP(7B) { NMOS_ONLY(7B); UNDOCUMENTED(7B); RMW_ABS(ABSY_RMW(), RRA()); NEXT(7B); } CMOS_NOP(7B, NOP_1())
    OP(7C) {
        CMOS_ONLY(7C);
        ea = FETCH16();
        PEEK(PC - 2); // the pointer's low byte again, while X is added
        ea = static_cast<uint16_t>(ea + X);
        uint8_t low = READ_AHEAD(ea, 1);
        ea = static_cast<uint16_t>(ea + 1);
        JUMP(static_cast<uint16_t>(low | READ(ea) << 8));
        NEXT_CMOS(7C);
    }
    NMOS(7C) { ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(7C); }
    OP(7D) { ABSX_R(); ADC(READ(ea)); NEXT(7D); }
    OP(7E) { SHIFT_ABSX(7E, RORV()); }
    OP(7F) { CMOS_ONLY(7F); BBX(7, 0); NEXT_CMOS(7F); } NMOS(7F) { RMW_ABS(ABSX_RMW(), RRA()); NEXT(7F); }
    // ---- row 8
    OP(80) { CMOS_ONLY(80); BRANCH(true); NEXT_CMOS(80); } NMOS(80) { NOP_IMM(); NEXT(80); }
    OP(81) { INDX(); WRITE(ea, A); NEXT(81); }
    OP(82) { NMOS_ONLY(82); UNDOCUMENTED(82); NOP_IMM(); NEXT(82); } CMOS_NOP(82, NOP_IMM())
    OP(83) { NMOS_ONLY(83); UNDOCUMENTED(83); INDX(); WRITE(ea, A & X); NEXT(83); } CMOS_NOP(83, NOP_1())
    OP(84) { ZP(); MEM_WRITE(ea, Y); NEXT(84); }
    OP(85) { ZP(); MEM_WRITE(ea, A); NEXT(85); }
    OP(86) { ZP(); MEM_WRITE(ea, X); NEXT(86); }
    OP(87) { CMOS_ONLY(87); SMB(0); NEXT_CMOS(87); } NMOS(87) { ZP(); MEM_WRITE(ea, A & X); NEXT(87); }
    OP(88) { IMPLIED(); Y--; SETNZ(Y); NEXT(88); }
    OP(89) { CMOS_ONLY(89); v = FETCH(); P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); NEXT_CMOS(89); } NMOS(89) { NOP_IMM(); NEXT(89); }
    OP(8A) { IMPLIED(); A = X; SETNZ(A); NEXT(8A); }
    OP(8B) { NMOS_ONLY(8B); UNDOCUMENTED(8B); LOAD(A, (A | 0xEE) & X & FETCH()); NEXT(8B); } CMOS_NOP(8B, NOP_1())
    OP(8C) { ABS(); WRITE(ea, Y); NEXT(8C); }
    OP(8D) { ABS(); WRITE(ea, A); NEXT(8D); }
    OP(8E) { ABS(); WRITE(ea, X); NEXT(8E); }
    OP(8F) { CMOS_ONLY(8F); BBX(0, 1); NEXT_CMOS(8F); } NMOS(8F) { ABS(); WRITE(ea, A & X); NEXT(8F); }
    // ---- row 9
    OP(90) { BRANCH(!(P & FlagC)); NEXT(90); }
    OP(91) { INDY_W(); WRITE(ea, A); NEXT(91); }
    OP(92) { CMOS_ONLY(92); ZPI(); WRITE(ea, A); NEXT_CMOS(92); } NMOS(92) { STOP(); NEXT(92); }
    OP(93) { NMOS_ONLY(93); UNDOCUMENTED(93); v = FETCH(); STORE_AND_HIGH(POINTER(v), Y, A & X); NEXT(93); } CMOS_NOP(93, NOP_1())
    OP(94) { ZPX(); MEM_WRITE(ea, Y); NEXT(94); }
    OP(95) { ZPX(); MEM_WRITE(ea, A); NEXT(95); }
    OP(96) { ZPY(); MEM_WRITE(ea, X); NEXT(96); }
    OP(97) { CMOS_ONLY(97); SMB(1); NEXT_CMOS(97); } NMOS(97) { ZPY(); MEM_WRITE(ea, A & X); NEXT(97); }
    OP(98) { IMPLIED(); A = Y; SETNZ(A); NEXT(98); }
    OP(99) { ABSY_W(); WRITE(ea, A); NEXT(99); }
    OP(9A) { IMPLIED(); SP = X; NEXT(9A); }
    OP(9B) { NMOS_ONLY(9B); UNDOCUMENTED(9B); SP = A & X; STORE_AND_HIGH(FETCH16(), Y, SP); NEXT(9B); } CMOS_NOP(9B, NOP_1())
    OP(9C) { CMOS_ONLY(9C); ABS(); WRITE(ea, 0); NEXT_CMOS(9C); } NMOS(9C) { STORE_AND_HIGH(FETCH16(), X, Y); NEXT(9C); }
    OP(9D) { ABSX_W(); WRITE(ea, A); NEXT(9D); }
    OP(9E) { CMOS_ONLY(9E); ABSX_W(); WRITE(ea, 0); NEXT_CMOS(9E); } NMOS(9E) { STORE_AND_HIGH(FETCH16(), Y, X); NEXT(9E); }
    OP(9F) { CMOS_ONLY(9F); BBX(1, 1); NEXT_CMOS(9F); } NMOS(9F) { STORE_AND_HIGH(FETCH16(), Y, A & X); NEXT(9F); }
    // ---- row A
    OP(A0) { LOAD(Y, FETCH()); NEXT(A0); }
    OP(A1) { INDX(); LOAD(A, READ(ea)); NEXT(A1); }
    OP(A2) { LOAD(X, FETCH()); NEXT(A2); }
    OP(A3) { NMOS_ONLY(A3); UNDOCUMENTED(A3); INDX(); LAX(READ(ea)); NEXT(A3); } CMOS_NOP(A3, NOP_1())
    OP(A4) { ZP(); LOAD(Y, MEM_READ(ea)); NEXT(A4); }
    OP(A5) { ZP(); LOAD(A, MEM_READ(ea)); NEXT(A5); }
    OP(A6) { ZP(); LOAD(X, MEM_READ(ea)); NEXT(A6); }
    OP(A7) { CMOS_ONLY(A7); SMB(2); NEXT_CMOS(A7); } NMOS(A7) { ZP(); LAX(MEM_READ(ea)); NEXT(A7); }
    OP(A8) { IMPLIED(); Y = A; SETNZ(Y); NEXT(A8); }
    OP(A9) { LOAD(A, FETCH()); NEXT(A9); }
    OP(AA) { IMPLIED(); X = A; SETNZ(X); NEXT(AA); }
    OP(AB) { NMOS_ONLY(AB); UNDOCUMENTED(AB); LAX((A | 0xEE) & FETCH()); NEXT(AB); } CMOS_NOP(AB, NOP_1())
    OP(AC) { ABS(); LOAD(Y, READ(ea)); NEXT(AC); }
    OP(AD) { ABS(); LOAD(A, READ(ea)); NEXT(AD); }
    OP(AE) { ABS(); LOAD(X, READ(ea)); NEXT(AE); }
    OP(AF) { CMOS_ONLY(AF); BBX(2, 1); NEXT_CMOS(AF); } NMOS(AF) { ABS(); LAX(READ(ea)); NEXT(AF); }
    // ---- row B
    OP(B0) { BRANCH(P & FlagC); NEXT(B0); }
    OP(B1) { INDY_R(); LOAD(A, READ(ea)); NEXT(B1); }
    OP(B2) { CMOS_ONLY(B2); ZPI(); LOAD(A, READ(ea)); NEXT_CMOS(B2); } NMOS(B2) { STOP(); NEXT(B2); }
    OP(B3) { NMOS_ONLY(B3); UNDOCUMENTED(B3); INDY_R(); LAX(READ(ea)); NEXT(B3); } CMOS_NOP(B3, NOP_1())
    OP(B4) { ZPX(); LOAD(Y, MEM_READ(ea)); NEXT(B4); }
    OP(B5) { ZPX(); LOAD(A, MEM_READ(ea)); NEXT(B5); }
    OP(B6) { ZPY(); LOAD(X, MEM_READ(ea)); NEXT(B6); }
    OP(B7) { CMOS_ONLY(B7); SMB(3); NEXT_CMOS(B7); } NMOS(B7) { ZPY(); LAX(MEM_READ(ea)); NEXT(B7); }
    OP(B8) { IMPLIED(); P &= ~FlagV; NEXT(B8); }
    OP(B9) { ABSY_R(); LOAD(A, READ(ea)); NEXT(B9); }
    OP(BA) { IMPLIED(); X = SP; SETNZ(X); NEXT(BA); }
    OP(BB) { NMOS_ONLY(BB); UNDOCUMENTED(BB); ABSY_R(); SP &= READ(ea); LAX(SP); NEXT(BB); } CMOS_NOP(BB, NOP_1())
    OP(BC) { ABSX_R(); LOAD(Y, READ(ea)); NEXT(BC); }
    OP(BD) { ABSX_R(); LOAD(A, READ(ea)); NEXT(BD); }
    OP(BE) { ABSY_R(); LOAD(X, READ(ea)); NEXT(BE); }
    OP(BF) { CMOS_ONLY(BF); BBX(3, 1); NEXT_CMOS(BF); } NMOS(BF) { ABSY_R(); LAX(READ(ea)); NEXT(BF); }
    // ---- row C
    OP(C0) { CMPR(Y, FETCH()); NEXT(C0); }
    OP(C1) { INDX(); CMPR(A, READ(ea)); NEXT(C1); }
    OP(C2) { NMOS_ONLY(C2); UNDOCUMENTED(C2); NOP_IMM(); NEXT(C2); } CMOS_NOP(C2, NOP_IMM())
    OP(C3) { NMOS_ONLY(C3); UNDOCUMENTED(C3); RMW_ABS(INDX(), DCP()); NEXT(C3); } CMOS_NOP(C3, NOP_1())
    OP(C4) { ZP(); CMPR(Y, MEM_READ(ea)); NEXT(C4); }
    OP(C5) { ZP(); CMPR(A, MEM_READ(ea)); NEXT(C5); }
    OP(C6) { RMW_ZP(ZP(), DECV()); NEXT(C6); }
    OP(C7) { CMOS_ONLY(C7); SMB(4); NEXT_CMOS(C7); } NMOS(C7) { RMW_ZP(ZP(), DCP()); NEXT(C7); }
    OP(C8) { IMPLIED(); Y++; SETNZ(Y); NEXT(C8); }
    OP(C9) { CMPR(A, FETCH()); NEXT(C9); }
    OP(CA) { IMPLIED(); X--; SETNZ(X); NEXT(CA); }
    OP(CB) {
        CMOS_ONLY(CB); // WAI: until an interrupt line is active
        if (!m.cards.irq && !m.cpu.nmiPending) {
            STOP();
            m.cpu.waiting = true;
        }
        NEXT_CMOS(CB);
    }
    NMOS(CB) {
        v = FETCH();
        uint8_t ax = A & X;
        P = (P & ~FlagC) | (ax >= v ? FlagC : 0);
        LOAD(X, static_cast<uint8_t>(ax - v));
        NEXT(CB);
    }
    OP(CC) { ABS(); CMPR(Y, READ(ea)); NEXT(CC); }
    OP(CD) { ABS(); CMPR(A, READ(ea)); NEXT(CD); }
    OP(CE) { RMW_ABS(ABS(), DECV()); NEXT(CE); }
    OP(CF) { CMOS_ONLY(CF); BBX(4, 1); NEXT_CMOS(CF); } NMOS(CF) { RMW_ABS(ABS(), DCP()); NEXT(CF); }
    // ---- row D
    OP(D0) { BRANCH(!(P & FlagZ)); NEXT(D0); }
    OP(D1) { INDY_R(); CMPR(A, READ(ea)); NEXT(D1); }
    OP(D2) { CMOS_ONLY(D2); ZPI(); CMPR(A, READ(ea)); NEXT_CMOS(D2); } NMOS(D2) { STOP(); NEXT(D2); }
    OP(D3) { NMOS_ONLY(D3); UNDOCUMENTED(D3); RMW_ABS(INDY_RMW(), DCP()); NEXT(D3); } CMOS_NOP(D3, NOP_1())
    OP(D4) { NMOS_ONLY(D4); UNDOCUMENTED(D4); NOP_ZPX(); NEXT(D4); } CMOS_NOP(D4, NOP_ZPX())
    OP(D5) { ZPX(); CMPR(A, MEM_READ(ea)); NEXT(D5); }
    OP(D6) { RMW_ZP(ZPX(), DECV()); NEXT(D6); }
    OP(D7) { CMOS_ONLY(D7); SMB(5); NEXT_CMOS(D7); } NMOS(D7) { RMW_ZP(ZPX(), DCP()); NEXT(D7); }
    OP(D8) { IMPLIED(); P &= ~FlagD; NEXT(D8); }
    OP(D9) { ABSY_R(); CMPR(A, READ(ea)); NEXT(D9); }
    OP(DA) { CMOS_ONLY(DA); IMPLIED(); PUSH(X); NEXT_CMOS(DA); } NMOS(DA) { IMPLIED(); NEXT(DA); }
    OP(DB) { CMOS_ONLY(DB); STOP(); NEXT_CMOS(DB); } NMOS(DB) { RMW_ABS(ABSY_RMW(), DCP()); NEXT(DB); } // STP
    OP(DC) { NMOS_ONLY(DC); UNDOCUMENTED(DC); ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(DC); } CMOS_NOP(DC, NOP_ABS())
    OP(DD) { ABSX_R(); CMPR(A, READ(ea)); NEXT(DD); }
    OP(DE) { RMW_ABS(ABSX_RMW(), DECV()); NEXT(DE); }
    OP(DF) { CMOS_ONLY(DF); BBX(5, 1); NEXT_CMOS(DF); } NMOS(DF) { RMW_ABS(ABSX_RMW(), DCP()); NEXT(DF); }
    // ---- row E
    OP(E0) { CMPR(X, FETCH()); NEXT(E0); }
    OP(E1) { INDX(); SBC(READ(ea)); NEXT(E1); }
    OP(E2) { NMOS_ONLY(E2); UNDOCUMENTED(E2); NOP_IMM(); NEXT(E2); } CMOS_NOP(E2, NOP_IMM())
    OP(E3) { NMOS_ONLY(E3); UNDOCUMENTED(E3); RMW_ABS(INDX(), ISC()); NEXT(E3); } CMOS_NOP(E3, NOP_1())
    OP(E4) { ZP(); CMPR(X, MEM_READ(ea)); NEXT(E4); }
    OP(E5) { ZP(); SBC(MEM_READ(ea)); NEXT(E5); }
    OP(E6) { RMW_ZP(ZP(), INCV()); NEXT(E6); }
    OP(E7) { CMOS_ONLY(E7); SMB(6); NEXT_CMOS(E7); } NMOS(E7) { RMW_ZP(ZP(), ISC()); NEXT(E7); }
    OP(E8) { IMPLIED(); X++; SETNZ(X); NEXT(E8); }
    OP(E9) { SBC_IMMEDIATE(); NEXT(E9); }
    OP(EA) { IMPLIED(); NEXT(EA); }
    OP(EB) { NMOS_ONLY(EB); UNDOCUMENTED(EB); SBC_IMMEDIATE(); NEXT(EB); } CMOS_NOP(EB, NOP_1())
    OP(EC) { ABS(); CMPR(X, READ(ea)); NEXT(EC); }
    OP(ED) { ABS(); SBC(READ(ea)); NEXT(ED); }
    OP(EE) { RMW_ABS(ABS(), INCV()); NEXT(EE); }
    OP(EF) { CMOS_ONLY(EF); BBX(6, 1); NEXT_CMOS(EF); } NMOS(EF) { RMW_ABS(ABS(), ISC()); NEXT(EF); }
    // ---- row F
    OP(F0) { BRANCH(P & FlagZ); NEXT(F0); }
    OP(F1) { INDY_R(); SBC(READ(ea)); NEXT(F1); }
    OP(F2) { CMOS_ONLY(F2); ZPI(); SBC(READ(ea)); NEXT_CMOS(F2); } NMOS(F2) { STOP(); NEXT(F2); }
    OP(F3) { NMOS_ONLY(F3); UNDOCUMENTED(F3); RMW_ABS(INDY_RMW(), ISC()); NEXT(F3); } CMOS_NOP(F3, NOP_1())
    OP(F4) { NMOS_ONLY(F4); UNDOCUMENTED(F4); NOP_ZPX(); NEXT(F4); } CMOS_NOP(F4, NOP_ZPX())
    OP(F5) { ZPX(); SBC(MEM_READ(ea)); NEXT(F5); }
    OP(F6) { RMW_ZP(ZPX(), INCV()); NEXT(F6); }
    OP(F7) { CMOS_ONLY(F7); SMB(7); NEXT_CMOS(F7); } NMOS(F7) { RMW_ZP(ZPX(), ISC()); NEXT(F7); }
    OP(F8) { IMPLIED(); P |= FlagD; NEXT(F8); }
    OP(F9) { ABSY_R(); SBC(READ(ea)); NEXT(F9); }
    OP(FA) { CMOS_ONLY(FA); PULLS_START(); X = PULL(); SETNZ(X); NEXT_CMOS(FA); } NMOS(FA) { IMPLIED(); NEXT(FA); }
    OP(FB) { NMOS_ONLY(FB); UNDOCUMENTED(FB); RMW_ABS(ABSY_RMW(), ISC()); NEXT(FB); } CMOS_NOP(FB, NOP_1())
    OP(FC) { NMOS_ONLY(FC); UNDOCUMENTED(FC); ABS(); (void)READ(UNCARRIED(ea, X)); NEXT(FC); } CMOS_NOP(FC, NOP_ABS())
    OP(FD) { ABSX_R(); SBC(READ(ea)); NEXT(FD); }
    OP(FE) { RMW_ABS(ABSX_RMW(), INCV()); NEXT(FE); }
    OP(FF) { CMOS_ONLY(FF); BBX(7, 1); NEXT_CMOS(FF); } NMOS(FF) { RMW_ABS(ABSX_RMW(), ISC()); NEXT(FF); }
    // clang-format on

    // The slice's end, or a look at the interrupts: a line that went active by now, a WAI it
    // ends, then NMI before IRQ, in 7 cycles.
interrupts:
    if (CYCLES() < limit) {
        FORGET_CODE(); // pc may be in a copy, or a card have changed the page tables
        ArriveInterrupts(m, m.clock.EmulatedCycles.load(std::memory_order_relaxed) + CYCLES() - 2);
        if (m.cpu.waiting && (m.cards.irq || m.cpu.nmiPending)) {
            m.cpu.waiting = false;
            MOVE_PC(1);
        }
        uint8_t maskI = m.cpu.lagI ? m.cpu.oldI : P & FlagI;
        m.cpu.lagI = false;
        // The processor reads the next opcode twice, leaves it and pushes PC and P.
        if (m.cpu.nmiPending) {
            m.cpu.nmiPending = false;
            PEEK(PC);
            PEEK(PC);
            ENTER(0, 0xFFFA);
            left -= 7;
        } else if (m.cards.irq && !maskI) {
            PEEK(PC);
            PEEK(PC);
            ENTER(0, 0xFFFE);
            left -= 7;
        }
        SET_STOP(InterruptStop(m, P, limit, CYCLES() + 1));
        DISPATCH();
    }
    m.cpu.A = A;
    m.cpu.X = X;
    m.cpu.Y = Y;
    m.cpu.SP = SP;
    m.cpu.P = P;
    m.cpu.PC = PC_NOW();
    m.clock.EmulatedCycles.store(m.clock.EmulatedCycles.load(std::memory_order_relaxed) + CYCLES(),
                                 std::memory_order_relaxed);
    m.clock.PacedCycles.store(m.clock.PacedCycles.load(std::memory_order_relaxed) + CYCLES(),
                              std::memory_order_relaxed);
    m.cpu.AccessAt = 0;
}

// An armed debugger runs the slice its own way, an instruction at a time.
void CPU(Machine& m, const int32_t limit) {
    if (m.debugger.armed) [[unlikely]] {
        RunDebugged(m, limit);
        return;
    }
    Interpret(m, limit);
}

// A limit of 1 ends the slice after one instruction, since none costs less than 1 cycle. If an
// interrupt is due, its 7-cycle entry is the whole step and the handler's first instruction is
// left for the next call. It goes to Interpret directly, so an armed debugger does not take it
// over.
void RunInstruction(Machine& m) {
    Interpret(m, 1);
}

void CPU(Machine& m) {
    CPU(m, m.clock.CyclesPerSlice.load(std::memory_order_relaxed));
}
