// The disassembler against the opcode matrices of both processors, and its lengths against
// what the processor itself runs.
#include <gtest/gtest.h>

#include <cstring>

#include "core/debugger/disassembler.h"
#include "core/debugger/opcodes.h"
#include "core/debugger/symbols.h"
#include "core/machine/cpu.h"
#include "test_support.h"

namespace {

// The instruction {op, $12, $34} at $1000, from the published opcode matrices (the NMOS
// chip's undocumented opcodes under their common names; the 65C02's undefined opcodes are
// no-operations of 1, 2 or 3 bytes).
// clang-format off
const char* const NmosExpected[256] = {
    "BRK", "ORA ($12,X)", "JAM", "SLO ($12,X)", "NOP $12", "ORA $12", "ASL $12", "SLO $12", "PHP", "ORA #$12", "ASL A", "ANC #$12", "NOP $3412", "ORA $3412", "ASL $3412", "SLO $3412",
    "BPL $1014", "ORA ($12),Y", "JAM", "SLO ($12),Y", "NOP $12,X", "ORA $12,X", "ASL $12,X", "SLO $12,X", "CLC", "ORA $3412,Y", "NOP", "SLO $3412,Y", "NOP $3412,X", "ORA $3412,X", "ASL $3412,X", "SLO $3412,X",
    "JSR $3412", "AND ($12,X)", "JAM", "RLA ($12,X)", "BIT $12", "AND $12", "ROL $12", "RLA $12", "PLP", "AND #$12", "ROL A", "ANC #$12", "BIT $3412", "AND $3412", "ROL $3412", "RLA $3412",
    "BMI $1014", "AND ($12),Y", "JAM", "RLA ($12),Y", "NOP $12,X", "AND $12,X", "ROL $12,X", "RLA $12,X", "SEC", "AND $3412,Y", "NOP", "RLA $3412,Y", "NOP $3412,X", "AND $3412,X", "ROL $3412,X", "RLA $3412,X",
    "RTI", "EOR ($12,X)", "JAM", "SRE ($12,X)", "NOP $12", "EOR $12", "LSR $12", "SRE $12", "PHA", "EOR #$12", "LSR A", "ALR #$12", "JMP $3412", "EOR $3412", "LSR $3412", "SRE $3412",
    "BVC $1014", "EOR ($12),Y", "JAM", "SRE ($12),Y", "NOP $12,X", "EOR $12,X", "LSR $12,X", "SRE $12,X", "CLI", "EOR $3412,Y", "NOP", "SRE $3412,Y", "NOP $3412,X", "EOR $3412,X", "LSR $3412,X", "SRE $3412,X",
    "RTS", "ADC ($12,X)", "JAM", "RRA ($12,X)", "NOP $12", "ADC $12", "ROR $12", "RRA $12", "PLA", "ADC #$12", "ROR A", "ARR #$12", "JMP ($3412)", "ADC $3412", "ROR $3412", "RRA $3412",
    "BVS $1014", "ADC ($12),Y", "JAM", "RRA ($12),Y", "NOP $12,X", "ADC $12,X", "ROR $12,X", "RRA $12,X", "SEI", "ADC $3412,Y", "NOP", "RRA $3412,Y", "NOP $3412,X", "ADC $3412,X", "ROR $3412,X", "RRA $3412,X",
    "NOP #$12", "STA ($12,X)", "NOP #$12", "SAX ($12,X)", "STY $12", "STA $12", "STX $12", "SAX $12", "DEY", "NOP #$12", "TXA", "ANE #$12", "STY $3412", "STA $3412", "STX $3412", "SAX $3412",
    "BCC $1014", "STA ($12),Y", "JAM", "SHA ($12),Y", "STY $12,X", "STA $12,X", "STX $12,Y", "SAX $12,Y", "TYA", "STA $3412,Y", "TXS", "TAS $3412,Y", "SHY $3412,X", "STA $3412,X", "SHX $3412,Y", "SHA $3412,Y",
    "LDY #$12", "LDA ($12,X)", "LDX #$12", "LAX ($12,X)", "LDY $12", "LDA $12", "LDX $12", "LAX $12", "TAY", "LDA #$12", "TAX", "LXA #$12", "LDY $3412", "LDA $3412", "LDX $3412", "LAX $3412",
    "BCS $1014", "LDA ($12),Y", "JAM", "LAX ($12),Y", "LDY $12,X", "LDA $12,X", "LDX $12,Y", "LAX $12,Y", "CLV", "LDA $3412,Y", "TSX", "LAS $3412,Y", "LDY $3412,X", "LDA $3412,X", "LDX $3412,Y", "LAX $3412,Y",
    "CPY #$12", "CMP ($12,X)", "NOP #$12", "DCP ($12,X)", "CPY $12", "CMP $12", "DEC $12", "DCP $12", "INY", "CMP #$12", "DEX", "SBX #$12", "CPY $3412", "CMP $3412", "DEC $3412", "DCP $3412",
    "BNE $1014", "CMP ($12),Y", "JAM", "DCP ($12),Y", "NOP $12,X", "CMP $12,X", "DEC $12,X", "DCP $12,X", "CLD", "CMP $3412,Y", "NOP", "DCP $3412,Y", "NOP $3412,X", "CMP $3412,X", "DEC $3412,X", "DCP $3412,X",
    "CPX #$12", "SBC ($12,X)", "NOP #$12", "ISC ($12,X)", "CPX $12", "SBC $12", "INC $12", "ISC $12", "INX", "SBC #$12", "NOP", "SBC #$12", "CPX $3412", "SBC $3412", "INC $3412", "ISC $3412",
    "BEQ $1014", "SBC ($12),Y", "JAM", "ISC ($12),Y", "NOP $12,X", "SBC $12,X", "INC $12,X", "ISC $12,X", "SED", "SBC $3412,Y", "NOP", "ISC $3412,Y", "NOP $3412,X", "SBC $3412,X", "INC $3412,X", "ISC $3412,X",
};
// clang-format on
// clang-format off
const char* const CmosExpected[256] = {
    "BRK", "ORA ($12,X)", "NOP #$12", "NOP", "TSB $12", "ORA $12", "ASL $12", "RMB0 $12", "PHP", "ORA #$12", "ASL A", "NOP", "TSB $3412", "ORA $3412", "ASL $3412", "BBR0 $12,$1037",
    "BPL $1014", "ORA ($12),Y", "ORA ($12)", "NOP", "TRB $12", "ORA $12,X", "ASL $12,X", "RMB1 $12", "CLC", "ORA $3412,Y", "INC A", "NOP", "TRB $3412", "ORA $3412,X", "ASL $3412,X", "BBR1 $12,$1037",
    "JSR $3412", "AND ($12,X)", "NOP #$12", "NOP", "BIT $12", "AND $12", "ROL $12", "RMB2 $12", "PLP", "AND #$12", "ROL A", "NOP", "BIT $3412", "AND $3412", "ROL $3412", "BBR2 $12,$1037",
    "BMI $1014", "AND ($12),Y", "AND ($12)", "NOP", "BIT $12,X", "AND $12,X", "ROL $12,X", "RMB3 $12", "SEC", "AND $3412,Y", "DEC A", "NOP", "BIT $3412,X", "AND $3412,X", "ROL $3412,X", "BBR3 $12,$1037",
    "RTI", "EOR ($12,X)", "NOP #$12", "NOP", "NOP $12", "EOR $12", "LSR $12", "RMB4 $12", "PHA", "EOR #$12", "LSR A", "NOP", "JMP $3412", "EOR $3412", "LSR $3412", "BBR4 $12,$1037",
    "BVC $1014", "EOR ($12),Y", "EOR ($12)", "NOP", "NOP $12,X", "EOR $12,X", "LSR $12,X", "RMB5 $12", "CLI", "EOR $3412,Y", "PHY", "NOP", "NOP $3412", "EOR $3412,X", "LSR $3412,X", "BBR5 $12,$1037",
    "RTS", "ADC ($12,X)", "NOP #$12", "NOP", "STZ $12", "ADC $12", "ROR $12", "RMB6 $12", "PLA", "ADC #$12", "ROR A", "NOP", "JMP ($3412)", "ADC $3412", "ROR $3412", "BBR6 $12,$1037",
    "BVS $1014", "ADC ($12),Y", "ADC ($12)", "NOP", "STZ $12,X", "ADC $12,X", "ROR $12,X", "RMB7 $12", "SEI", "ADC $3412,Y", "PLY", "NOP", "JMP ($3412,X)", "ADC $3412,X", "ROR $3412,X", "BBR7 $12,$1037",
    "BRA $1014", "STA ($12,X)", "NOP #$12", "NOP", "STY $12", "STA $12", "STX $12", "SMB0 $12", "DEY", "BIT #$12", "TXA", "NOP", "STY $3412", "STA $3412", "STX $3412", "BBS0 $12,$1037",
    "BCC $1014", "STA ($12),Y", "STA ($12)", "NOP", "STY $12,X", "STA $12,X", "STX $12,Y", "SMB1 $12", "TYA", "STA $3412,Y", "TXS", "NOP", "STZ $3412", "STA $3412,X", "STZ $3412,X", "BBS1 $12,$1037",
    "LDY #$12", "LDA ($12,X)", "LDX #$12", "NOP", "LDY $12", "LDA $12", "LDX $12", "SMB2 $12", "TAY", "LDA #$12", "TAX", "NOP", "LDY $3412", "LDA $3412", "LDX $3412", "BBS2 $12,$1037",
    "BCS $1014", "LDA ($12),Y", "LDA ($12)", "NOP", "LDY $12,X", "LDA $12,X", "LDX $12,Y", "SMB3 $12", "CLV", "LDA $3412,Y", "TSX", "NOP", "LDY $3412,X", "LDA $3412,X", "LDX $3412,Y", "BBS3 $12,$1037",
    "CPY #$12", "CMP ($12,X)", "NOP #$12", "NOP", "CPY $12", "CMP $12", "DEC $12", "SMB4 $12", "INY", "CMP #$12", "DEX", "WAI", "CPY $3412", "CMP $3412", "DEC $3412", "BBS4 $12,$1037",
    "BNE $1014", "CMP ($12),Y", "CMP ($12)", "NOP", "NOP $12,X", "CMP $12,X", "DEC $12,X", "SMB5 $12", "CLD", "CMP $3412,Y", "PHX", "STP", "NOP $3412", "CMP $3412,X", "DEC $3412,X", "BBS5 $12,$1037",
    "CPX #$12", "SBC ($12,X)", "NOP #$12", "NOP", "CPX $12", "SBC $12", "INC $12", "SMB6 $12", "INX", "SBC #$12", "NOP", "NOP", "CPX $3412", "SBC $3412", "INC $3412", "BBS6 $12,$1037",
    "BEQ $1014", "SBC ($12),Y", "SBC ($12)", "NOP", "NOP $12,X", "SBC $12,X", "INC $12,X", "SMB7 $12", "SED", "SBC $3412,Y", "PLX", "NOP", "NOP $3412", "SBC $3412,X", "INC $3412,X", "BBS7 $12,$1037",
};
// clang-format on

// Bytes of an instruction from its text: the operand's form gives the mode.
int LengthOfText(const std::string& text) {
    // The mnemonic ends at the first space. Text without one, such as "PHP", is a single byte, and
    // so is "ASL A", where A is the accumulator and takes no operand byte.
    size_t space = text.find(' ');
    if (space == std::string::npos || text.substr(space + 1) == "A") return 1;
    std::string operand = text.substr(space + 1);
    // Two forms need two operand bytes: an absolute address, shown as $3412, and the zero page
    // address with a branch target, as in "BBR0 $12,$1037", which is recognised by a comma
    // followed by a dollar sign. Indexing as in "($12),Y" has a letter after its comma and does
    // not match.
    bool word =
        operand.find("$3412") != std::string::npos || operand.find(",$") != std::string::npos;
    // What remains has one operand byte. That includes plain branches: "BPL $1014" shows a
    // four-digit address, but the instruction holds only a one-byte offset.
    return word ? 3 : 2;
}

// Checks the text against the tables, then the length against two separate sources: the form of
// the expected text and the addressing mode that DecodeOpcode gives.
TEST(Disassembler, EveryOpcodeOfBothProcessors) {
    for (bool cmos : {false, true}) {
        const char* const* expected = cmos ? CmosExpected : NmosExpected;
        for (int op = 0; op < 256; op++) {
            // The fixed operand bytes explain the numbers in the tables. Low byte first, they make
            // the address $3412. A branch counts from the next instruction, so $1000 + 2 + $12
            // gives $1014; the three-byte bit branches take their offset from the last byte, so
            // $1000 + 3 + $34 gives $1037.
            uint8_t bytes[3] = {static_cast<uint8_t>(op), 0x12, 0x34};
            // No symbols are passed, so operands stay numbers, as the tables have them.
            Disassembly d = Disassemble(bytes, 0x1000, cmos);
            SCOPED_TRACE((cmos ? "65C02 $" : "6502 $") + std::to_string(op));
            EXPECT_EQ(d.text, expected[op]);
            EXPECT_EQ(d.length, LengthOfText(expected[op]));
            EXPECT_EQ(d.length, ModeLength(DecodeOpcode(static_cast<uint8_t>(op), cmos).mode));
        }
    }
}

// Has a fixture because these checks run instructions on the machine m, while the other
// disassembler tests need only bytes.
class DisassemblerLengths : public MachineTest {};

// Every instruction that neither jumps, branches, returns nor stops the processor leaves PC
// just after the length the disassembler gives it.
TEST_F(DisassemblerLengths, MatchWhatTheProcessorRuns) {
    for (bool cmos : {false, true}) {
        for (int op = 0; op < 256; op++) {
            const Opcode& opcode = DecodeOpcode(static_cast<uint8_t>(op), cmos);
            // Held as a std::string so that the comparisons below are of text and not of pointers.
            std::string name = opcode.mnemonic;
            // For these, PC afterwards says nothing about the length. The two relative modes cover
            // the branches, BRA and the bit branches included, whether or not they are taken; the
            // others are named one by one. JAM occurs only in the NMOS table, STP and WAI only in
            // the 65C02's.
            bool flow = opcode.mode == Mode::Relative || opcode.mode == Mode::ZeroPageRelative ||
                        name == "JMP" || name == "JSR" || name == "RTS" || name == "RTI" ||
                        name == "BRK" || name == "JAM" || name == "STP" || name == "WAI";
            if (flow) continue;
            // Done for each opcode, since the one before may have changed registers, the stack or
            // memory that the next would depend on.
            ResetMachineForTest(m);
            // Must agree with the cmos given to DecodeOpcode, because the same opcode can differ
            // in length: $0F is a two-byte...
            m.cpu.CMOS.store(cmos);
            // The instruction sits at $0200, where the check below expects PC to have started.
            // That is just above the stack page, so pushes cannot overwrite it, and its absolute
            // operand $3412 is well below the soft switches at $C000.
            m.memory.ram[0x0200] = static_cast<uint8_t>(op);
            m.memory.ram[0x0201] = 0x12;
            m.memory.ram[0x0202] = 0x34;
            Step(m);
            SCOPED_TRACE((cmos ? "65C02 $" : "6502 $") + std::to_string(op));
            // LDA $3412, for example, must leave PC at $0203. A listing that advances by a wrong
            // length would start its next line in the middle of an instruction.
            EXPECT_EQ(m.cpu.PC, 0x0200 + ModeLength(opcode.mode));
        }
    }
}

TEST(Disassembler, NamesOperandsAndBranchTargets) {
    Symbols symbols;
    // The only name added here. COUT, KBD and CH below are found without being added, so Symbols
    // brings them itself.
    symbols.Add(0x0810, "loop");
    struct Case {
        // Always three bytes, with zeros after a shorter instruction, as Disassemble gets a
        // pointer and no count.
        uint8_t bytes[3];
        const char* text;
    } cases[] = {
        {{0x20, 0xED, 0xFD}, "JSR COUT"},  // a ][+ entry point
        {{0xAD, 0x00, 0xC0}, "LDA KBD"},   // a soft switch
        {{0x85, 0x24, 0x00}, "STA CH"},    // the zero page
        {{0xD0, 0x0E, 0x00}, "BNE loop"},  // $0800 + 2 + $0E
        {{0xD0, 0xFE, 0x00}, "BNE $0800"}, // to itself
        {{0xA9, 0x24, 0x00}, "LDA #$24"},  // an immediate is no address
        {{0x4C, 0x10, 0x08}, "JMP loop"},
    };
    // At $0800 a two-byte branch counts from $0802. The offset is signed, so $FE means 2 back and
    // gives $0800, which has no name here and stays a number, while $0E reaches the label at $0810
    // that JMP also names.
    for (const Case& c : cases)
        EXPECT_EQ(Disassemble(c.bytes, 0x0800, false, &symbols).text, c.text);
}

} // namespace
