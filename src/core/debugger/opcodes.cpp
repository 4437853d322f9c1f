/*
 * Turns an opcode byte into its mnemonic, addressing mode and data use by a table lookup. The two
 * instruction sets are written as rows of text, and Parse makes 256 entries of each at compile
 * time, with ModeNames for the part after the colon and UseOf for the data access. DecodeOpcode
 * then only picks a table and indexes it. ModeLength works from the mode alone, so lengths are not
 * stored, and an instruction is changed by editing its word in the rows.
 */
#include "core/debugger/opcodes.h"

#include <array>
#include <string_view>

namespace {

// One row of 16 opcodes each: "MNEMONIC" or "MNEMONIC:mode", from the published opcode
// matrices of the NMOS 6502 (undocumented opcodes under their common names) and of the 65C02
// with the bit instructions.
// clang-format off
constexpr const char* NmosRows[16] = {
    "BRK ORA:izx JAM SLO:izx NOP:zp ORA:zp ASL:zp SLO:zp PHP ORA:imm ASL:acc ANC:imm NOP:abs ORA:abs ASL:abs SLO:abs",
    "BPL:rel ORA:izy JAM SLO:izy NOP:zpx ORA:zpx ASL:zpx SLO:zpx CLC ORA:aby NOP SLO:aby NOP:abx ORA:abx ASL:abx SLO:abx",
    "JSR:abs AND:izx JAM RLA:izx BIT:zp AND:zp ROL:zp RLA:zp PLP AND:imm ROL:acc ANC:imm BIT:abs AND:abs ROL:abs RLA:abs",
    "BMI:rel AND:izy JAM RLA:izy NOP:zpx AND:zpx ROL:zpx RLA:zpx SEC AND:aby NOP RLA:aby NOP:abx AND:abx ROL:abx RLA:abx",
    "RTI EOR:izx JAM SRE:izx NOP:zp EOR:zp LSR:zp SRE:zp PHA EOR:imm LSR:acc ALR:imm JMP:abs EOR:abs LSR:abs SRE:abs",
    "BVC:rel EOR:izy JAM SRE:izy NOP:zpx EOR:zpx LSR:zpx SRE:zpx CLI EOR:aby NOP SRE:aby NOP:abx EOR:abx LSR:abx SRE:abx",
    "RTS ADC:izx JAM RRA:izx NOP:zp ADC:zp ROR:zp RRA:zp PLA ADC:imm ROR:acc ARR:imm JMP:ind ADC:abs ROR:abs RRA:abs",
    "BVS:rel ADC:izy JAM RRA:izy NOP:zpx ADC:zpx ROR:zpx RRA:zpx SEI ADC:aby NOP RRA:aby NOP:abx ADC:abx ROR:abx RRA:abx",
    "NOP:imm STA:izx NOP:imm SAX:izx STY:zp STA:zp STX:zp SAX:zp DEY NOP:imm TXA ANE:imm STY:abs STA:abs STX:abs SAX:abs",
    "BCC:rel STA:izy JAM SHA:izy STY:zpx STA:zpx STX:zpy SAX:zpy TYA STA:aby TXS TAS:aby SHY:abx STA:abx SHX:aby SHA:aby",
    "LDY:imm LDA:izx LDX:imm LAX:izx LDY:zp LDA:zp LDX:zp LAX:zp TAY LDA:imm TAX LXA:imm LDY:abs LDA:abs LDX:abs LAX:abs",
    "BCS:rel LDA:izy JAM LAX:izy LDY:zpx LDA:zpx LDX:zpy LAX:zpy CLV LDA:aby TSX LAS:aby LDY:abx LDA:abx LDX:aby LAX:aby",
    "CPY:imm CMP:izx NOP:imm DCP:izx CPY:zp CMP:zp DEC:zp DCP:zp INY CMP:imm DEX SBX:imm CPY:abs CMP:abs DEC:abs DCP:abs",
    "BNE:rel CMP:izy JAM DCP:izy NOP:zpx CMP:zpx DEC:zpx DCP:zpx CLD CMP:aby NOP DCP:aby NOP:abx CMP:abx DEC:abx DCP:abx",
    "CPX:imm SBC:izx NOP:imm ISC:izx CPX:zp SBC:zp INC:zp ISC:zp INX SBC:imm NOP SBC:imm CPX:abs SBC:abs INC:abs ISC:abs",
    "BEQ:rel SBC:izy JAM ISC:izy NOP:zpx SBC:zpx INC:zpx ISC:zpx SED SBC:aby NOP ISC:aby NOP:abx SBC:abx INC:abx ISC:abx",
};
// Laid out like NmosRows: the row is the high digit of the opcode and the word's position the low
// one, so a word added or dropped shifts the rest of its row. Column 7 holds RMB0-7 then SMB0-7,
// column 15 BBR0-7 then BBS0-7. A NOP that takes operand bytes carries a mode, which keeps a
// listing in step after it: NOP:imm is two bytes long, a plain NOP one.
constexpr const char* CmosRows[16] = {
    "BRK ORA:izx NOP:imm NOP TSB:zp ORA:zp ASL:zp RMB0:zp PHP ORA:imm ASL:acc NOP TSB:abs ORA:abs ASL:abs BBR0:zpr",
    "BPL:rel ORA:izy ORA:izp NOP TRB:zp ORA:zpx ASL:zpx RMB1:zp CLC ORA:aby INC:acc NOP TRB:abs ORA:abx ASL:abx BBR1:zpr",
    "JSR:abs AND:izx NOP:imm NOP BIT:zp AND:zp ROL:zp RMB2:zp PLP AND:imm ROL:acc NOP BIT:abs AND:abs ROL:abs BBR2:zpr",
    "BMI:rel AND:izy AND:izp NOP BIT:zpx AND:zpx ROL:zpx RMB3:zp SEC AND:aby DEC:acc NOP BIT:abx AND:abx ROL:abx BBR3:zpr",
    "RTI EOR:izx NOP:imm NOP NOP:zp EOR:zp LSR:zp RMB4:zp PHA EOR:imm LSR:acc NOP JMP:abs EOR:abs LSR:abs BBR4:zpr",
    "BVC:rel EOR:izy EOR:izp NOP NOP:zpx EOR:zpx LSR:zpx RMB5:zp CLI EOR:aby PHY NOP NOP:abs EOR:abx LSR:abx BBR5:zpr",
    "RTS ADC:izx NOP:imm NOP STZ:zp ADC:zp ROR:zp RMB6:zp PLA ADC:imm ROR:acc NOP JMP:ind ADC:abs ROR:abs BBR6:zpr",
    "BVS:rel ADC:izy ADC:izp NOP STZ:zpx ADC:zpx ROR:zpx RMB7:zp SEI ADC:aby PLY NOP JMP:iax ADC:abx ROR:abx BBR7:zpr",
    "BRA:rel STA:izx NOP:imm NOP STY:zp STA:zp STX:zp SMB0:zp DEY BIT:imm TXA NOP STY:abs STA:abs STX:abs BBS0:zpr",
    "BCC:rel STA:izy STA:izp NOP STY:zpx STA:zpx STX:zpy SMB1:zp TYA STA:aby TXS NOP STZ:abs STA:abx STZ:abx BBS1:zpr",
    "LDY:imm LDA:izx LDX:imm NOP LDY:zp LDA:zp LDX:zp SMB2:zp TAY LDA:imm TAX NOP LDY:abs LDA:abs LDX:abs BBS2:zpr",
    "BCS:rel LDA:izy LDA:izp NOP LDY:zpx LDA:zpx LDX:zpy SMB3:zp CLV LDA:aby TSX NOP LDY:abx LDA:abx LDX:aby BBS3:zpr",
    "CPY:imm CMP:izx NOP:imm NOP CPY:zp CMP:zp DEC:zp SMB4:zp INY CMP:imm DEX WAI CPY:abs CMP:abs DEC:abs BBS4:zpr",
    "BNE:rel CMP:izy CMP:izp NOP NOP:zpx CMP:zpx DEC:zpx SMB5:zp CLD CMP:aby PHX STP NOP:abs CMP:abx DEC:abx BBS5:zpr",
    "CPX:imm SBC:izx NOP:imm NOP CPX:zp SBC:zp INC:zp SMB6:zp INX SBC:imm NOP NOP CPX:abs SBC:abs INC:abs BBS6:zpr",
    "BEQ:rel SBC:izy SBC:izp NOP NOP:zpx SBC:zpx INC:zpx SMB7:zp SED SBC:aby PLX NOP NOP:abs SBC:abx INC:abx BBS7:zpr",
};
// clang-format on

struct ModeName {
    // The part of a row's word after the colon.
    const char* name;
    Mode mode;
};
// Implied has no entry: it is what a word without a colon gets.
constexpr ModeName ModeNames[] = {
    {"acc", Mode::Accumulator},
    {"imm", Mode::Immediate},
    {"zp", Mode::ZeroPage},
    {"zpx", Mode::ZeroPageX},
    {"zpy", Mode::ZeroPageY},
    {"abs", Mode::Absolute},
    {"abx", Mode::AbsoluteX},
    {"aby", Mode::AbsoluteY},
    {"ind", Mode::Indirect},
    {"izx", Mode::IndexedIndirect},
    {"izy", Mode::IndirectIndexed},
    {"izp", Mode::ZeroPageIndirect},
    {"iax", Mode::AbsoluteIndexedIndirect},
    {"rel", Mode::Relative},
    {"zpr", Mode::ZeroPageRelative},
};

// The data use of a mnemonic, whatever its mode (an accumulator or immediate mode has none).
constexpr Use UseOf(std::string_view mnemonic) {
    constexpr std::string_view Reads[] = {"LDA", "LDX", "LDY", "LAX", "ADC", "SBC",
                                          "AND", "ORA", "EOR", "CMP", "CPX", "CPY",
                                          "BIT", "NOP", "LAS", "BBR", "BBS"};
    constexpr std::string_view Writes[] = {"STA", "STX", "STY", "STZ", "SAX",
                                           "SHA", "SHX", "SHY", "TAS"};
    constexpr std::string_view Modifies[] = {"ASL", "LSR", "ROL", "ROR", "INC", "DEC",
                                             "SLO", "RLA", "SRE", "RRA", "DCP", "ISC",
                                             "TSB", "TRB", "RMB", "SMB"};
    // Three letters are enough and drop the bit number: BBR0 to BBR7 all match BBR.
    std::string_view stem = mnemonic.substr(0, 3);
    for (std::string_view name : Reads)
        if (stem == name) return Use::Read;
    for (std::string_view name : Writes)
        if (stem == name) return Use::Write;
    for (std::string_view name : Modifies)
        if (stem == name) return Use::ReadModifyWrite;
    // Jumps end here too: JMP and JSR name an address but are in none of the lists, so their
    // target does not count as a data access.
    return Use::None;
}

using Table = std::array<Opcode, 256>;

// The table of one processor from its rows, at compile time.
constexpr Table Parse(const char* const (&rows)[16]) {
    // Zeroed, so that each mnemonic ends in a zero byte and an entry no word fills is an empty
    // mnemonic in implied mode.
    Table table{};
    for (int row = 0; row < 16; row++) {
        std::string_view words = rows[row];
        for (int column = 0; column < 16 && !words.empty(); column++) {
            size_t end = words.find(' ');
            std::string_view word = words.substr(0, end);
            // The last word has no space after it; npos + 1 would wrap to 0 and, in a row short of
            // 16 words, take that word again for the columns left.
            words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
            size_t colon = word.find(':');
            std::string_view name = word.substr(0, colon);
            Mode mode = Mode::Implied;
            // A mode name that is not in ModeNames leaves the entry implied, one byte long, with
            // no error.
            if (colon != std::string_view::npos)
                for (const ModeName& known : ModeNames)
                    if (word.substr(colon + 1) == known.name) mode = known.mode;
            // These modes name no data address, so ROL:acc gets no use although ROL is among the
            // modifying mnemonics.
            bool operand = mode != Mode::Implied && mode != Mode::Accumulator &&
                           mode != Mode::Immediate && mode != Mode::Relative;
            // Row 6, column 12 is $6C, JMP:ind in both sets.
            Opcode& entry = table[row * 16 + column];
            // At most four letters are copied, which leaves the fifth byte as the ending zero.
            for (size_t k = 0; k < name.size() && k < sizeof entry.mnemonic - 1; k++)
                entry.mnemonic[k] = name[k];
            entry.mode = mode;
            entry.use = operand ? UseOf(name) : Use::None;
        }
    }
    return table;
}

// Built by the compiler, so both are ready before any code runs.
constexpr Table NmosTable = Parse(NmosRows), CmosTable = Parse(CmosRows);

} // namespace

const Opcode& DecodeOpcode(uint8_t op, bool cmos) {
    // A byte cannot index past the 256 entries, and the reference is to a static table, so it
    // stays valid.
    return (cmos ? CmosTable : NmosTable)[op];
}

int ModeLength(Mode mode) {
    switch (mode) {
    case Mode::Implied:
    case Mode::Accumulator: return 1;
    case Mode::Absolute:
    case Mode::AbsoluteX:
    case Mode::AbsoluteY:
    case Mode::Indirect:
    case Mode::AbsoluteIndexedIndirect:
    case Mode::ZeroPageRelative: return 3;
    // What is left has one operand byte: immediate, relative and the zero page modes but
    // ZeroPageRelative. A new mode of another length needs a case above, or it counts as two
    // bytes.
    default: return 2;
    }
}
