/*
 * Interprets 6502 code held in MEM, with the 65C02 additions when CMOS is set. CPU() runs one
 * slice: it copies the Gr* registers into locals, jumps from opcode body to opcode body until the
 * cycle count reaches LoopCycles, then writes the registers back and adds the cycles to SimCycles
 * and TimCycles. The next call resumes at the saved GrPC. Memory is read straight from MEM except
 * for the I/O page, whose handlers can take the position within the slice from FasCycles.
 * ResetProcessor and IsTrapped work on the saved registers, so they belong between slices.
 */
#include "machine/cpu.h"

#include "machine/bus.h"
#include "machine/processor_thread.h"
#include "platform/trace.h"

// Register values between slices. While CPU() runs they are stale, since it works on its own
// copies and overwrites these at the end.
uint8_t GrA = 0, GrX = 0, GrY = 0, GrSP = 0xFF, GrP = 0x20;
uint16_t GrPC = 0;
// Read again at each opcode that depends on it, so a change takes effect within a running slice.
std::atomic<uint8_t> CMOS{0};
// Cycles of the current slice at the start of the instruction that last touched I/O, and zero once
// the slice is over.
int32_t FasCycles = 0;

// clang-format off
constexpr int32_t InstrCycles[256] = {
    7, 6, 99, 99, 99, 3, 5, 99, 3, 2, 2, 99, 99, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
    6, 6, 99, 99, 3, 3, 5, 99, 4, 2, 2, 99, 4, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
    6, 6, 99, 99, 99, 3, 5, 99, 3, 2, 2, 99, 3, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
    6, 6, 99, 99, 99, 3, 5, 99, 4, 2, 2, 99, 5, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
    99, 6, 99, 99, 3, 3, 3, 99, 2, 99, 2, 99, 4, 4, 4, 99,
    2, 5, 99, 99, 4, 4, 4, 99, 2, 4, 2, 99, 99, 4, 99, 99,
    2, 6, 2, 99, 3, 3, 3, 99, 2, 2, 2, 99, 4, 4, 4, 99,
    2, 5, 99, 99, 4, 4, 4, 99, 2, 4, 2, 99, 4, 4, 4, 99,
    2, 6, 99, 99, 3, 3, 5, 99, 2, 2, 2, 99, 4, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
    2, 6, 99, 99, 3, 3, 5, 99, 2, 2, 2, 99, 4, 4, 6, 99,
    2, 5, 99, 99, 99, 4, 6, 99, 2, 4, 99, 99, 99, 4, 7, 99,
};
// clang-format on

namespace {

// Bit positions match the status byte that PHP and BRK push, so P can be stored and reloaded
// without conversion.
constexpr uint8_t FlagN = 0x80, FlagV = 0x40, FlagB = 0x10, FlagD = 0x08, FlagI = 0x04,
                  FlagZ = 0x02, FlagC = 0x01;

// N and Z for each 8-bit result, computed at compile time: $00 gives FlagZ, $80 gives FlagN, $01
// gives neither. The index must already be cut to 8 bits.
constexpr struct NZTable {
    uint8_t bits[256];
    constexpr NZTable() : bits() {
        for (int v = 0; v < 256; v++)
            bits[v] = (v & FlagN) | (v == 0 ? FlagZ : 0);
    }
} NZ;

// Length in bytes of each opcode when it is executed as an invalid one.
constexpr int InvalidLength(int op) {
    // The 65C02 opcodes listed here keep their real length, so NMOS mode steps over the operand as
    // well: $1A takes one byte, $0C three, and $80 falls to the default of two.
    switch (op) {
    case 0x1A:
    case 0x3A:
    case 0x5A:
    case 0x7A:
    case 0xDA:
    case 0xFA: return 1;
    case 0x0C:
    case 0x0F:
    case 0x1C:
    case 0x1F:
    case 0x2F:
    case 0x3C:
    case 0x3F:
    case 0x4F:
    case 0x5C:
    case 0x5F:
    case 0x6F:
    case 0x7C:
    case 0x7F:
    case 0x8F:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAF:
    case 0xBF:
    case 0xCF:
    case 0xDC:
    case 0xDF:
    case 0xEF:
    case 0xFC:
    case 0xFF: return 3;
    default: return 2;
    }
}

// Turns packed decimal into a number: $45 gives 45. Digits above 9 are not rejected, so $1F gives
// 10 + 15 = 25.
constexpr int Dec(int x) {
    return (x >> 4) * 10 + (x & 0x0F);
}

// The carry is taken out of p before the flags are cleared; D survives the clearing and selects
// the mode. The caller stores the returned value, while p is updated in place.
inline uint8_t AddWithCarry(uint8_t a, uint8_t m, uint8_t& p) {
    int carry = p & FlagC;
    int s;
    p &= ~(FlagN | FlagV | FlagZ | FlagC);
    if (p & FlagD) {
        // $58 + $46 with carry set gives 58 + 46 + 1 = 105: C is set, the hundreds are dropped and
        // the result packs to $05.
        s = Dec(a) + Dec(m) + carry;
        if (s > 99) p |= FlagC;
        if (~(a ^ m) & (a ^ s) & 0x80) p |= FlagV;
        s = ((s / 10) % 10) * 16 + s % 10;
    } else {
        s = a + m + carry;
        if (s > 255) p |= FlagC;
        // V is set when both operands have the same sign and the sum has the other: $50 + $50 =
        // $A0 sets it, $50 + $D0 does not.
        if (~(a ^ m) & (a ^ s) & 0x80) p |= FlagV;
    }
    uint8_t result = static_cast<uint8_t>(s);
    p |= NZ.bits[result];
    return result;
}

// C means "no borrow" on entry and on exit, so a program sets it before the first byte of a
// subtraction and leaves it alone for the following ones.
inline uint8_t SubtractWithBorrow(uint8_t a, uint8_t m, uint8_t& p) {
    int borrow = 1 - (p & FlagC);
    p &= ~(FlagN | FlagV | FlagZ | FlagC);
    uint8_t result;
    if (p & FlagD) {
        // A negative difference wraps to a large unsigned value, which is how the test against 99
        // detects the borrow. $12 - $34 with C set gives -22, stored as 65514; adding 100 wraps it
        // to 78, so the result is $78 with C clear.
        uint16_t d = static_cast<uint16_t>(Dec(a) - Dec(m) - borrow);
        if ((a ^ m) & (a ^ d) & 0x80) p |= FlagV;
        if (d <= 99)
            p |= FlagC;
        else
            d = static_cast<uint16_t>(d + 100);
        result = static_cast<uint8_t>(((d / 10) % 10) * 16 + d % 10);
    } else {
        int d = a - m - borrow;
        if (d >= 0) p |= FlagC;
        // V needs operands of different sign and a result whose sign differs from a: $50 - $B0
        // gives $A0 and sets it.
        if ((a ^ m) & (a ^ d) & 0x80) p |= FlagV;
        result = static_cast<uint8_t>(d);
    }
    p |= NZ.bits[result];
    return result;
}

// A single comparison covers both ends of the range, because addresses below $C000 wrap to large
// values: $BFFF becomes $FFFF, $C0FF becomes $FF.
bool IsIOPage(uint16_t address) {
    return static_cast<uint16_t>(address - 0xC000) < 0x100;
}

} // namespace

// Takes the start address from the vector at $FFFC in MEM, so memory must be set up first, for
// instance by InitMem. CMOS and the cycle totals are not touched.
void ResetProcessor() {
    GrA = GrX = GrY = 0;
    GrP = 0x20;
    GrSP = 0xFF;
    GrPC = static_cast<uint16_t>(MEM[0xFFFC] | MEM[0xFFFD] << 8);
}

// Tells whether the instruction at GrPC jumps to itself and would do so forever, since neither a
// jump nor a branch changes the flags it depends on. It reads MEM only and runs no I/O handler.
bool IsTrapped() {
    uint8_t op = MEM[GrPC];
    // The masks make an instruction at the top of memory continue at $0000, as the fetches in
    // CPU() do.
    uint16_t operand =
        static_cast<uint16_t>(MEM[(GrPC + 1) & 0xFFFF] | MEM[(GrPC + 2) & 0xFFFF] << 8);
    if (op == 0x4C) return operand == GrPC;
    // Offset $FE is -2, the length of the branch itself: at $0400 the fetch leaves PC at $0402,
    // and the branch returns to $0400. What remains is whether the branch is taken.
    if (MEM[(GrPC + 1) & 0xFFFF] != 0xFE) return false;
    switch (op) {
    case 0x10: return !(GrP & FlagN);
    case 0x30: return GrP & FlagN;
    case 0x50: return !(GrP & FlagV);
    case 0x70: return GrP & FlagV;
    case 0x90: return !(GrP & FlagC);
    case 0xB0: return GrP & FlagC;
    case 0xD0: return !(GrP & FlagZ);
    case 0xF0: return GrP & FlagZ;
    // Opcode $80 branches unconditionally, but only in CMOS mode; otherwise it is skipped as
    // invalid and execution moves on.
    case 0x80: return CMOS.load(std::memory_order_relaxed);
    default: return false;
    }
}

// The interpreter: one label per opcode, dispatched through a table of label addresses.
// Registers and the cycle count stay in locals; FasCycles is published before I/O.
void CPU() {
    // A byte store may alias any global, so working on locals spares the compiler from reloading
    // registers after each write to MEM. An I/O handler called from here therefore cannot see the
    // current registers through the Gr* variables.
    uint8_t A = GrA, X = GrX, Y = GrY, SP = GrSP, P = GrP;
    uint16_t PC = GrPC;
    int32_t cycles = 0;
    uint16_t ea;
    uint8_t v;
    FasCycles = 0;

#define ROW(h)                                                                                     \
    &&op_##h##0, &&op_##h##1, &&op_##h##2, &&op_##h##3, &&op_##h##4, &&op_##h##5, &&op_##h##6,     \
        &&op_##h##7, &&op_##h##8, &&op_##h##9, &&op_##h##A, &&op_##h##B, &&op_##h##C, &&op_##h##D, \
        &&op_##h##E, &&op_##h##F
    static const void* const dispatch[256] = {ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5),
                                              ROW(6), ROW(7), ROW(8), ROW(9), ROW(A), ROW(B),
                                              ROW(C), ROW(D), ROW(E), ROW(F)};
#undef ROW

// Operand fetches and effective addresses.
#define FETCH() MEM[PC++]
// PC moves first and the bytes are then read behind it, so each step is sequenced. The casts wrap
// the address: an operand starting at $FFFF takes its high byte from $0000.
#define FETCH16()                                                                                  \
    (PC += 2, static_cast<uint16_t>(MEM[static_cast<uint16_t>(PC - 2)] |                           \
                                    MEM[static_cast<uint16_t>(PC - 1)] << 8))
// The zero-page modes leave ea below $100, which is why the opcodes using them can go to MEM
// directly: no I/O handler can be behind such an address.
#define ZP() (ea = FETCH())
// The cast keeps the sum in page zero: operand $F0 with X = $20 gives $10, not $0110.
#define ZPX() (ea = static_cast<uint8_t>(FETCH() + X))
#define ZPY() (ea = static_cast<uint8_t>(FETCH() + Y))
#define ABS() (ea = FETCH16())
// Indexing carries into the high byte and wraps at 64 KiB: $FFF0 with X = $20 gives $0010.
#define ABSX() (ea = static_cast<uint16_t>(FETCH16() + X))
#define ABSY() (ea = static_cast<uint16_t>(FETCH16() + Y))
// Read-modify-write abs,X reads the address before the carry into its high byte first: twice
// the same address without a page crossing, which a soft switch sees as two reads.
#define ABSX_RMW() (ABSX(), (void)READ(static_cast<uint16_t>(((ea - X) & 0xFF00) | (ea & 0xFF))))
// The high byte also comes from page zero: a pointer at $FF has its low byte there and its high
// byte at $00. The argument is expanded twice, so pass a variable, never FETCH().
#define POINTER(p) static_cast<uint16_t>(MEM[p] | MEM[static_cast<uint8_t>((p) + 1)] << 8)
// X is added to the pointer's location, before the pointer is read. This overwrites v, as the
// other indirect modes do.
#define INDX() (v = static_cast<uint8_t>(FETCH() + X), ea = POINTER(v))
// Y is added to the pointer's value, after it is read, so the sum can cross into another page.
#define INDY() (v = FETCH(), ea = static_cast<uint16_t>(POINTER(v) + Y))
#define ZPI() (v = FETCH(), ea = POINTER(v))
// Data access at an effective address: I/O page through the handlers, all writes through Busw.
#define READ(a)                                                                                    \
    (IsIOPage(a) ? (FasCycles = cycles, IOReadBase[((a) >> 4) & 0x0F](static_cast<uint8_t>(a)))    \
                 : MEM[a])
// FasCycles is set before Busw because a handler may run inside it. NEXT adds an instruction's
// cost only after its body, so the published count leaves out the instruction in progress. The
// address is expanded more than once and must have no side effects.
#define WRITE(a, value)                                                                            \
    do {                                                                                           \
        if ((a) > 0xBFFF) FasCycles = cycles;                                                      \
        Busw(a, value);                                                                            \
    } while (0)
// SP is 8 bits wide, so the stack stays in page one: a push with SP = $00 writes $0100 and leaves
// SP at $FF. The write goes straight to MEM and sets no mark in RefMem.
#define PUSH(value) (MEM[0x100 + SP--] = (value))
// Increments first, because SP points at the next free byte. Use one PULL per expression, since
// the order of two within one is not defined.
#define PULL() MEM[0x100 + ++SP]
// Leaves the other flags alone, so shifts can set C before using it. The value must be an 8-bit
// one, as it indexes the table.
#define SETNZ(value) (P = (P & ~(FlagN | FlagZ)) | NZ.bits[value])
// Ends each opcode body. The limit is tested after the cost is added, so a slice stops between
// instructions and may overshoot by part of the last one. The cost depends on the opcode alone: a
// taken branch or a page crossing adds nothing. LoopCycles is reloaded each time, so lowering it
// ends the slice after the current instruction. Being several statements, it must not follow an
// unbraced if.
#define NEXT(op)                                                                                   \
    cycles += InstrCycles[0x##op];                                                                 \
    if (cycles >= LoopCycles.load(std::memory_order_relaxed)) goto slice_end;                      \
    goto* dispatch[MEM[PC++]]
#define OP(op) op_##op:
// Must come before any operand fetch: the invalid path expects PC to be just after the opcode.
// Each use needs an INVALID line for the same opcode to supply the label.
#define CMOS_ONLY(op)                                                                              \
    if (!CMOS.load(std::memory_order_relaxed)) goto invalid_##op
// The opcode byte has already been fetched, hence the - 1: for $0C at $0300, PC goes from $0301 to
// $0303. Registers, flags and memory stay as they were, and the cycles are still charged.
#define INVALID_BODY(op)                                                                           \
    platform::Trace("---!!! Instruction invalide !!!-%2X --\n", 0x##op);                           \
    PC = static_cast<uint16_t>(PC + InvalidLength(0x##op) - 1);                                    \
    NEXT(op);
// The 65C02 additions met in NMOS mode, and the opcodes that are never valid.
#define INVALID(op) invalid_##op : INVALID_BODY(op)
#define ILLEGAL(op) OP(op) INVALID_BODY(op)

// Instruction bodies by addressing mode.
#define LOAD(reg, mode_read)                                                                       \
    reg = mode_read;                                                                               \
    SETNZ(reg)
// Subtracts without storing and ignores the incoming carry; V is kept. C means reg >= value,
// unsigned: $10 against $20 leaves $F0, so N is set and C and Z are clear. The copy in m_ makes
// the operand fetch or I/O read happen once.
#define CMPR(reg, value)                                                                           \
    do {                                                                                           \
        uint8_t m_ = (value);                                                                      \
        P = (P & ~(FlagN | FlagZ | FlagC)) | NZ.bits[static_cast<uint8_t>(reg - m_)] |             \
            (reg >= m_ ? FlagC : 0);                                                               \
    } while (0)
// N and V are bits 7 and 6 of the operand itself; only Z depends on A. The operand is copied so
// that a soft switch is read once.
#define BITTEST(value)                                                                             \
    do {                                                                                           \
        uint8_t m_ = (value);                                                                      \
        P = (P & ~(FlagN | FlagV | FlagZ)) | (m_ & (FlagN | FlagV)) | ((A & m_) ? 0 : FlagZ);      \
    } while (0)
// The shift macros work on v and take the outgoing bit into C before v changes. Swapping the two
// steps would lose that bit.
#define ASLV() (P = (P & ~FlagC) | (v >> 7), v = static_cast<uint8_t>(v << 1), SETNZ(v))
#define LSRV() (P = (P & ~FlagC) | (v & 1), v >>= 1, SETNZ(v))
// The old carry is saved before C is replaced, as it becomes bit 0: v = $80 with C set gives $01
// and leaves C set.
#define ROLV()                                                                                     \
    do {                                                                                           \
        uint8_t c_ = P & FlagC;                                                                    \
        P = (P & ~FlagC) | (v >> 7);                                                               \
        v = static_cast<uint8_t>(v << 1 | c_);                                                     \
        SETNZ(v);                                                                                  \
    } while (0)
// The old carry enters at bit 7: v = $01 with C clear gives $00, with C and Z set.
#define RORV()                                                                                     \
    do {                                                                                           \
        uint8_t c_ = P & FlagC;                                                                    \
        P = (P & ~FlagC) | (v & 1);                                                                \
        v = static_cast<uint8_t>(v >> 1 | c_ << 7);                                                \
        SETNZ(v);                                                                                  \
    } while (0)
// Increment and decrement wrap at 8 bits and leave C alone, unlike an addition: $FF becomes $00
// with Z set.
#define INCV() (v = static_cast<uint8_t>(v + 1), SETNZ(v))
#define DECV() (v = static_cast<uint8_t>(v - 1), SETNZ(v))
// Read-modify-write in the zero page (MEM directly) and at an absolute address (through the bus).
#define RMW_ZP(mode, body)                                                                         \
    mode;                                                                                          \
    v = MEM[ea];                                                                                   \
    body;                                                                                          \
    MEM[ea] = v
// Both accesses go through the bus, so on a soft switch the read handler runs first and then the
// write handler. The mode must leave the address in ea, and the body must keep its result in v.
#define RMW_ABS(mode, body)                                                                        \
    mode;                                                                                          \
    v = READ(ea);                                                                                  \
    body;                                                                                          \
    WRITE(ea, v)
// The offset is fetched even when the branch is not taken, so PC always passes it. It counts from
// the next instruction: $FB (-5) in a branch at $0300 leads from $0302 to $02FD.
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        int8_t offset_ = static_cast<int8_t>(FETCH());                                             \
        if (cond) PC = static_cast<uint16_t>(PC + offset_);                                        \
    } while (0)

    // The first instruction is dispatched without testing LoopCycles, so a slice executes at least
    // one.
    goto* dispatch[MEM[PC++]];

    // One line an opcode, in opcode order.
    // clang-format off
    // ---- row 0
    OP(00) {
        PC++;
        PUSH(PC >> 8);
        PUSH(PC & 0xFF);
        P |= FlagB;
        PUSH(P | 0x20);
        P |= FlagI;
        PC = static_cast<uint16_t>(MEM[0xFFFE] | MEM[0xFFFF] << 8);
        NEXT(00);
    }
    // Modes that can reach any address use READ, so an operand in the I/O page triggers its
    // handler.
    OP(01) { INDX(); LOAD(A, A | READ(ea)); NEXT(01); }
    ILLEGAL(02)
    ILLEGAL(03)
    OP(04) { CMOS_ONLY(04); ZP(); v = MEM[ea]; P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); MEM[ea] = v | A; NEXT(04); }
    // Reached only by the jump in CMOS_ONLY, since the NEXT ending the body above never falls
    // through.
    INVALID(04)
    OP(05) { ZP(); LOAD(A, A | MEM[ea]); NEXT(05); }
    OP(06) { RMW_ZP(ZP(), ASLV()); NEXT(06); }
    ILLEGAL(07)
    OP(08) { PUSH(P | 0x30); NEXT(08); }
    OP(09) { LOAD(A, A | FETCH()); NEXT(09); }
    // The accumulator forms pass through v because the shift macros work only on it.
    OP(0A) { v = A; ASLV(); A = v; NEXT(0A); }
    ILLEGAL(0B)
    OP(0C) { CMOS_ONLY(0C); ABS(); v = READ(ea); P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); WRITE(ea, static_cast<uint8_t>(v | A)); NEXT(0C); }
    INVALID(0C)
    OP(0D) { ABS(); LOAD(A, A | READ(ea)); NEXT(0D); }
    OP(0E) { RMW_ABS(ABS(), ASLV()); NEXT(0E); }
    ILLEGAL(0F)
    // ---- row 1
    OP(10) { BRANCH(!(P & FlagN)); NEXT(10); }
    OP(11) { INDY(); LOAD(A, A | READ(ea)); NEXT(11); }
    OP(12) { CMOS_ONLY(12); ZPI(); LOAD(A, A | READ(ea)); NEXT(12); }
    INVALID(12)
    ILLEGAL(13)
    OP(14) { CMOS_ONLY(14); ZP(); v = MEM[ea]; P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); MEM[ea] = v & ~A; NEXT(14); }
    INVALID(14)
    OP(15) { ZPX(); LOAD(A, A | MEM[ea]); NEXT(15); }
    OP(16) { RMW_ZP(ZPX(), ASLV()); NEXT(16); }
    ILLEGAL(17)
    OP(18) { P &= ~FlagC; NEXT(18); }
    OP(19) { ABSY(); LOAD(A, A | READ(ea)); NEXT(19); }
    // Wraps from $FF to $00 and, like the memory increments, does not touch C.
    OP(1A) { CMOS_ONLY(1A); A++; SETNZ(A); NEXT(1A); }
    INVALID(1A)
    ILLEGAL(1B)
    OP(1C) { CMOS_ONLY(1C); ABS(); v = READ(ea); P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); WRITE(ea, static_cast<uint8_t>(v & ~A)); NEXT(1C); }
    INVALID(1C)
    OP(1D) { ABSX(); LOAD(A, A | READ(ea)); NEXT(1D); }
    OP(1E) { RMW_ABS(ABSX_RMW(), ASLV()); NEXT(1E); }
    ILLEGAL(1F)
    // ---- row 2
    OP(20) {
        // The whole target is read before anything is pushed, so code running in page one cannot
        // overwrite its own operand. The pushed address is the last byte of the instruction: JSR
        // at $0300 pushes $0302.
        ea = FETCH16();
        uint16_t last = static_cast<uint16_t>(PC - 1);
        PUSH(last >> 8);
        PUSH(last & 0xFF);
        PC = ea;
        NEXT(20);
    }
    OP(21) { INDX(); LOAD(A, A & READ(ea)); NEXT(21); }
    ILLEGAL(22)
    ILLEGAL(23)
    OP(24) { ZP(); BITTEST(MEM[ea]); NEXT(24); }
    OP(25) { ZP(); LOAD(A, A & MEM[ea]); NEXT(25); }
    OP(26) { RMW_ZP(ZP(), ROLV()); NEXT(26); }
    ILLEGAL(27)
    OP(28) { P = PULL(); NEXT(28); }
    OP(29) { LOAD(A, A & FETCH()); NEXT(29); }
    OP(2A) { v = A; ROLV(); A = v; NEXT(2A); }
    ILLEGAL(2B)
    OP(2C) { ABS(); BITTEST(READ(ea)); NEXT(2C); }
    OP(2D) { ABS(); LOAD(A, A & READ(ea)); NEXT(2D); }
    OP(2E) { RMW_ABS(ABS(), ROLV()); NEXT(2E); }
    ILLEGAL(2F)
    // ---- row 3
    OP(30) { BRANCH(P & FlagN); NEXT(30); }
    OP(31) { INDY(); LOAD(A, A & READ(ea)); NEXT(31); }
    OP(32) { CMOS_ONLY(32); ZPI(); LOAD(A, A & READ(ea)); NEXT(32); }
    INVALID(32)
    ILLEGAL(33)
    OP(34) { CMOS_ONLY(34); ZPX(); BITTEST(MEM[ea]); NEXT(34); }
    INVALID(34)
    OP(35) { ZPX(); LOAD(A, A & MEM[ea]); NEXT(35); }
    OP(36) { RMW_ZP(ZPX(), ROLV()); NEXT(36); }
    ILLEGAL(37)
    OP(38) { P |= FlagC; NEXT(38); }
    OP(39) { ABSY(); LOAD(A, A & READ(ea)); NEXT(39); }
    OP(3A) { CMOS_ONLY(3A); A--; SETNZ(A); NEXT(3A); }
    INVALID(3A)
    ILLEGAL(3B)
    OP(3C) { CMOS_ONLY(3C); ABSX(); BITTEST(READ(ea)); NEXT(3C); }
    INVALID(3C)
    OP(3D) { ABSX(); LOAD(A, A & READ(ea)); NEXT(3D); }
    OP(3E) { RMW_ABS(ABSX_RMW(), ROLV()); NEXT(3E); }
    ILLEGAL(3F)
    // ---- row 4
    OP(40) {
        // P comes off first, then the low and high bytes of PC, the reverse of BRK's pushes. The
        // address is used as it is, without the + 1 of RTS. The two pulls are separate statements
        // to fix their order.
        P = PULL();
        PC = PULL();
        PC = static_cast<uint16_t>(PC | PULL() << 8);
        NEXT(40);
    }
    OP(41) { INDX(); LOAD(A, A ^ READ(ea)); NEXT(41); }
    ILLEGAL(42)
    ILLEGAL(43)
    ILLEGAL(44)
    OP(45) { ZP(); LOAD(A, A ^ MEM[ea]); NEXT(45); }
    OP(46) { RMW_ZP(ZP(), LSRV()); NEXT(46); }
    ILLEGAL(47)
    OP(48) { PUSH(A); NEXT(48); }
    OP(49) { LOAD(A, A ^ FETCH()); NEXT(49); }
    OP(4A) { v = A; LSRV(); A = v; NEXT(4A); }
    ILLEGAL(4B)
    OP(4C) { PC = FETCH16(); NEXT(4C); }
    OP(4D) { ABS(); LOAD(A, A ^ READ(ea)); NEXT(4D); }
    OP(4E) { RMW_ABS(ABS(), LSRV()); NEXT(4E); }
    ILLEGAL(4F)
    // ---- row 5
    OP(50) { BRANCH(!(P & FlagV)); NEXT(50); }
    OP(51) { INDY(); LOAD(A, A ^ READ(ea)); NEXT(51); }
    OP(52) { CMOS_ONLY(52); ZPI(); LOAD(A, A ^ READ(ea)); NEXT(52); }
    INVALID(52)
    ILLEGAL(53)
    ILLEGAL(54)
    OP(55) { ZPX(); LOAD(A, A ^ MEM[ea]); NEXT(55); }
    OP(56) { RMW_ZP(ZPX(), LSRV()); NEXT(56); }
    ILLEGAL(57)
    OP(58) { P &= ~FlagI; NEXT(58); }
    OP(59) { ABSY(); LOAD(A, A ^ READ(ea)); NEXT(59); }
    OP(5A) { CMOS_ONLY(5A); PUSH(Y); NEXT(5A); }
    INVALID(5A)
    ILLEGAL(5B)
    ILLEGAL(5C)
    OP(5D) { ABSX(); LOAD(A, A ^ READ(ea)); NEXT(5D); }
    OP(5E) { RMW_ABS(ABSX_RMW(), LSRV()); NEXT(5E); }
    ILLEGAL(5F)
    // ---- row 6
    OP(60) {
        // Adds 1 because JSR pushed the address of its own last byte: $0302 on the stack resumes
        // at $0303.
        PC = PULL();
        PC = static_cast<uint16_t>((PC | PULL() << 8) + 1);
        NEXT(60);
    }
    // P is passed by reference: the helper reads C and D from it and writes N, V, Z and C back.
    OP(61) { INDX(); A = AddWithCarry(A, READ(ea), P); NEXT(61); }
    ILLEGAL(62)
    ILLEGAL(63)
    OP(64) { CMOS_ONLY(64); ZP(); MEM[ea] = 0; NEXT(64); }
    INVALID(64)
    OP(65) { ZP(); A = AddWithCarry(A, MEM[ea], P); NEXT(65); }
    OP(66) { RMW_ZP(ZP(), RORV()); NEXT(66); }
    ILLEGAL(67)
    OP(68) { A = PULL(); SETNZ(A); NEXT(68); }
    OP(69) { A = AddWithCarry(A, FETCH(), P); NEXT(69); }
    OP(6A) { v = A; RORV(); A = v; NEXT(6A); }
    ILLEGAL(6B)
    OP(6C) {
        // The pointer is read through READ, low byte first, so one in the I/O page runs handlers
        // for both bytes.
        ea = FETCH16();
        uint8_t low = READ(ea);
        uint16_t high_at = static_cast<uint16_t>(ea + 1);
        // In NMOS mode the high byte does not carry into the next page: a pointer at $10FF takes
        // its low byte from $10FF and its high byte from $1000. In CMOS mode the high byte comes
        // from $1100.
        if (!CMOS.load(std::memory_order_relaxed) && (ea & 0xFF) == 0xFF) {
            platform::Trace("Erreur JMP indirect !!!!\n");
            high_at = static_cast<uint16_t>(ea - 255);
        }
        PC = static_cast<uint16_t>(low | READ(high_at) << 8);
        NEXT(6C);
    }
    OP(6D) { ABS(); A = AddWithCarry(A, READ(ea), P); NEXT(6D); }
    OP(6E) { RMW_ABS(ABS(), RORV()); NEXT(6E); }
    ILLEGAL(6F)
    // ---- row 7
    OP(70) { BRANCH(P & FlagV); NEXT(70); }
    OP(71) { INDY(); A = AddWithCarry(A, READ(ea), P); NEXT(71); }
    OP(72) { CMOS_ONLY(72); ZPI(); A = AddWithCarry(A, READ(ea), P); NEXT(72); }
    INVALID(72)
    ILLEGAL(73)
    OP(74) { CMOS_ONLY(74); ZPX(); MEM[ea] = 0; NEXT(74); }
    INVALID(74)
    OP(75) { ZPX(); A = AddWithCarry(A, MEM[ea], P); NEXT(75); }
    OP(76) { RMW_ZP(ZPX(), RORV()); NEXT(76); }
    ILLEGAL(77)
    OP(78) { P |= FlagI; NEXT(78); }
    OP(79) { ABSY(); A = AddWithCarry(A, READ(ea), P); NEXT(79); }
    OP(7A) { CMOS_ONLY(7A); Y = PULL(); SETNZ(Y); NEXT(7A); }
    INVALID(7A)
    ILLEGAL(7B)
    OP(7C) {
        // X is added to the pointer's address, not to the target. Both reads use full 16-bit
        // addresses, so a pointer may straddle two pages.
        CMOS_ONLY(7C);
        ea = static_cast<uint16_t>(FETCH16() + X);
        uint8_t low = READ(ea);
        ea = static_cast<uint16_t>(ea + 1);
        PC = static_cast<uint16_t>(low | READ(ea) << 8);
        NEXT(7C);
    }
    INVALID(7C)
    OP(7D) { ABSX(); A = AddWithCarry(A, READ(ea), P); NEXT(7D); }
    OP(7E) { RMW_ABS(ABSX_RMW(), RORV()); NEXT(7E); }
    ILLEGAL(7F)
    // ---- row 8
    OP(80) { CMOS_ONLY(80); BRANCH(true); NEXT(80); }
    INVALID(80)
    OP(81) { INDX(); WRITE(ea, A); NEXT(81); }
    ILLEGAL(82)
    ILLEGAL(83)
    OP(84) { ZP(); MEM[ea] = Y; NEXT(84); }
    // Stores change no flags. In page zero they write MEM directly, bypassing Busw and its RefMem
    // marks.
    OP(85) { ZP(); MEM[ea] = A; NEXT(85); }
    OP(86) { ZP(); MEM[ea] = X; NEXT(86); }
    ILLEGAL(87)
    OP(88) { Y--; SETNZ(Y); NEXT(88); }
    // The immediate form changes Z alone, which is why it does not use BITTEST: that would also
    // copy N and V from the operand.
    OP(89) { CMOS_ONLY(89); v = FETCH(); P = (P & ~FlagZ) | ((A & v) ? 0 : FlagZ); NEXT(89); }
    INVALID(89)
    OP(8A) { A = X; SETNZ(A); NEXT(8A); }
    ILLEGAL(8B)
    OP(8C) { ABS(); WRITE(ea, Y); NEXT(8C); }
    // Going through Busw sets the RefMem mark and lets an address above $BFFF reach a handler, the
    // language card or protected ROM.
    OP(8D) { ABS(); WRITE(ea, A); NEXT(8D); }
    OP(8E) { ABS(); WRITE(ea, X); NEXT(8E); }
    ILLEGAL(8F)
    // ---- row 9
    OP(90) { BRANCH(!(P & FlagC)); NEXT(90); }
    OP(91) { INDY(); WRITE(ea, A); NEXT(91); }
    OP(92) { CMOS_ONLY(92); ZPI(); WRITE(ea, A); NEXT(92); }
    INVALID(92)
    ILLEGAL(93)
    OP(94) { ZPX(); MEM[ea] = Y; NEXT(94); }
    OP(95) { ZPX(); MEM[ea] = A; NEXT(95); }
    // Indexed by Y, since X is the register being stored.
    OP(96) { ZPY(); MEM[ea] = X; NEXT(96); }
    ILLEGAL(97)
    OP(98) { A = Y; SETNZ(A); NEXT(98); }
    OP(99) { ABSY(); WRITE(ea, A); NEXT(99); }
    // Sets no flags, unlike the other register transfers, TSX included.
    OP(9A) { SP = X; NEXT(9A); }
    ILLEGAL(9B)
    OP(9C) { CMOS_ONLY(9C); ABS(); WRITE(ea, 0); NEXT(9C); }
    INVALID(9C)
    OP(9D) { ABSX(); WRITE(ea, A); NEXT(9D); }
    // Only writes: a soft switch at this address sees no read before it.
    OP(9E) { CMOS_ONLY(9E); ABSX(); WRITE(ea, 0); NEXT(9E); }
    INVALID(9E)
    ILLEGAL(9F)
    // ---- row A
    OP(A0) { LOAD(Y, FETCH()); NEXT(A0); }
    OP(A1) { INDX(); LOAD(A, READ(ea)); NEXT(A1); }
    OP(A2) { LOAD(X, FETCH()); NEXT(A2); }
    ILLEGAL(A3)
    OP(A4) { ZP(); LOAD(Y, MEM[ea]); NEXT(A4); }
    OP(A5) { ZP(); LOAD(A, MEM[ea]); NEXT(A5); }
    OP(A6) { ZP(); LOAD(X, MEM[ea]); NEXT(A6); }
    ILLEGAL(A7)
    OP(A8) { Y = A; SETNZ(Y); NEXT(A8); }
    OP(A9) { LOAD(A, FETCH()); NEXT(A9); }
    OP(AA) { X = A; SETNZ(X); NEXT(AA); }
    ILLEGAL(AB)
    OP(AC) { ABS(); LOAD(Y, READ(ea)); NEXT(AC); }
    OP(AD) { ABS(); LOAD(A, READ(ea)); NEXT(AD); }
    OP(AE) { ABS(); LOAD(X, READ(ea)); NEXT(AE); }
    ILLEGAL(AF)
    // ---- row B
    OP(B0) { BRANCH(P & FlagC); NEXT(B0); }
    OP(B1) { INDY(); LOAD(A, READ(ea)); NEXT(B1); }
    OP(B2) { CMOS_ONLY(B2); ZPI(); LOAD(A, READ(ea)); NEXT(B2); }
    INVALID(B2)
    ILLEGAL(B3)
    OP(B4) { ZPX(); LOAD(Y, MEM[ea]); NEXT(B4); }
    OP(B5) { ZPX(); LOAD(A, MEM[ea]); NEXT(B5); }
    OP(B6) { ZPY(); LOAD(X, MEM[ea]); NEXT(B6); }
    ILLEGAL(B7)
    OP(B8) { P &= ~FlagV; NEXT(B8); }
    OP(B9) { ABSY(); LOAD(A, READ(ea)); NEXT(B9); }
    OP(BA) { X = SP; SETNZ(X); NEXT(BA); }
    ILLEGAL(BB)
    OP(BC) { ABSX(); LOAD(Y, READ(ea)); NEXT(BC); }
    OP(BD) { ABSX(); LOAD(A, READ(ea)); NEXT(BD); }
    OP(BE) { ABSY(); LOAD(X, READ(ea)); NEXT(BE); }
    ILLEGAL(BF)
    // ---- row C
    OP(C0) { CMPR(Y, FETCH()); NEXT(C0); }
    OP(C1) { INDX(); CMPR(A, READ(ea)); NEXT(C1); }
    ILLEGAL(C2)
    ILLEGAL(C3)
    OP(C4) { ZP(); CMPR(Y, MEM[ea]); NEXT(C4); }
    OP(C5) { ZP(); CMPR(A, MEM[ea]); NEXT(C5); }
    OP(C6) { RMW_ZP(ZP(), DECV()); NEXT(C6); }
    ILLEGAL(C7)
    OP(C8) { Y++; SETNZ(Y); NEXT(C8); }
    OP(C9) { CMPR(A, FETCH()); NEXT(C9); }
    // Wraps from $00 to $FF, which sets N; C is kept, so a loop counter does not disturb a
    // multi-byte sum.
    OP(CA) { X--; SETNZ(X); NEXT(CA); }
    ILLEGAL(CB)
    OP(CC) { ABS(); CMPR(Y, READ(ea)); NEXT(CC); }
    OP(CD) { ABS(); CMPR(A, READ(ea)); NEXT(CD); }
    OP(CE) { RMW_ABS(ABS(), DECV()); NEXT(CE); }
    ILLEGAL(CF)
    // ---- row D
    OP(D0) { BRANCH(!(P & FlagZ)); NEXT(D0); }
    OP(D1) { INDY(); CMPR(A, READ(ea)); NEXT(D1); }
    OP(D2) { CMOS_ONLY(D2); ZPI(); CMPR(A, READ(ea)); NEXT(D2); }
    INVALID(D2)
    ILLEGAL(D3)
    ILLEGAL(D4)
    OP(D5) { ZPX(); CMPR(A, MEM[ea]); NEXT(D5); }
    OP(D6) { RMW_ZP(ZPX(), DECV()); NEXT(D6); }
    ILLEGAL(D7)
    OP(D8) { P &= ~FlagD; NEXT(D8); }
    OP(D9) { ABSY(); CMPR(A, READ(ea)); NEXT(D9); }
    OP(DA) { CMOS_ONLY(DA); PUSH(X); NEXT(DA); }
    INVALID(DA)
    ILLEGAL(DB)
    ILLEGAL(DC)
    OP(DD) { ABSX(); CMPR(A, READ(ea)); NEXT(DD); }
    OP(DE) { RMW_ABS(ABSX_RMW(), DECV()); NEXT(DE); }
    ILLEGAL(DF)
    // ---- row E
    OP(E0) { CMPR(X, FETCH()); NEXT(E0); }
    // Like ADC, it obeys the D flag found in P; CMP does not, and always compares in binary.
    OP(E1) { INDX(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(E1); }
    ILLEGAL(E2)
    ILLEGAL(E3)
    OP(E4) { ZP(); CMPR(X, MEM[ea]); NEXT(E4); }
    OP(E5) { ZP(); A = SubtractWithBorrow(A, MEM[ea], P); NEXT(E5); }
    OP(E6) { RMW_ZP(ZP(), INCV()); NEXT(E6); }
    ILLEGAL(E7)
    OP(E8) { X++; SETNZ(X); NEXT(E8); }
    OP(E9) { A = SubtractWithBorrow(A, FETCH(), P); NEXT(E9); }
    // Still goes through NEXT, so it costs cycles and can end the slice.
    OP(EA) { NEXT(EA); }
    ILLEGAL(EB)
    OP(EC) { ABS(); CMPR(X, READ(ea)); NEXT(EC); }
    OP(ED) { ABS(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(ED); }
    OP(EE) { RMW_ABS(ABS(), INCV()); NEXT(EE); }
    ILLEGAL(EF)
    // ---- row F
    OP(F0) { BRANCH(P & FlagZ); NEXT(F0); }
    OP(F1) { INDY(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(F1); }
    OP(F2) { CMOS_ONLY(F2); ZPI(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(F2); }
    INVALID(F2)
    ILLEGAL(F3)
    ILLEGAL(F4)
    OP(F5) { ZPX(); A = SubtractWithBorrow(A, MEM[ea], P); NEXT(F5); }
    OP(F6) { RMW_ZP(ZPX(), INCV()); NEXT(F6); }
    ILLEGAL(F7)
    OP(F8) { P |= FlagD; NEXT(F8); }
    OP(F9) { ABSY(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(F9); }
    OP(FA) { CMOS_ONLY(FA); X = PULL(); SETNZ(X); NEXT(FA); }
    INVALID(FA)
    ILLEGAL(FB)
    ILLEGAL(FC)
    OP(FD) { ABSX(); A = SubtractWithBorrow(A, READ(ea), P); NEXT(FD); }
    // Without a page crossing the handler for an I/O address sees two reads and then the write of
    // the incremented value.
    OP(FE) { RMW_ABS(ABSX_RMW(), INCV()); NEXT(FE); }
    ILLEGAL(FF)
    // clang-format on

slice_end:
    // The only way out of the interpreter. PC already points at the next unexecuted instruction,
    // so the following call continues exactly there.
    GrA = A;
    GrX = X;
    GrY = Y;
    GrSP = SP;
    GrP = P;
    GrPC = PC;
    // A separate load and store, not an atomic addition: a change made by another thread in
    // between would be lost, so these totals need a single writer during a slice. Until this point
    // they lack the running slice's cycles.
    SimCycles.store(SimCycles.load(std::memory_order_relaxed) + cycles, std::memory_order_relaxed);
    TimCycles.store(TimCycles.load(std::memory_order_relaxed) + cycles, std::memory_order_relaxed);
    // The slice is now in the totals, so clearing this keeps a sum of the two from counting it
    // twice.
    FasCycles = 0;
}
