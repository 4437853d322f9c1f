/*
 * Formats one executed instruction as a fixed-column trace line, with its text from the
 * disassembler and the name of its address from the symbol table.
 */
#include "core/debugger/trace_line.h"

#include <cinttypes>
#include <cstdio>

#include "core/debugger/disassembler.h"
#include "core/debugger/symbols.h"

std::string TraceLine(const InstructionRecord& r, bool cmos, const Symbols& symbols) {
    Disassembly d = Disassemble(r.bytes, r.pc, cmos, &symbols);
    char bytes[12] = "";
    // Three bytes print as "8D 50 C0", 8 characters and a terminator.
    for (int i = 0, at = 0; i < d.length; i++)
        at += std::snprintf(bytes + at, sizeof bytes - at, i ? " %02X" : "%02X", r.bytes[i]);
    const std::string* name = symbols.NameOf(r.pc);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%04X %-16s %-9s %-16s A=%02X X=%02X Y=%02X SP=%02X P=%02X cycles=%" PRId64, r.pc,
                  name ? name->c_str() : "", bytes, d.text.c_str(), r.a, r.x, r.y, r.sp, r.p,
                  r.cycle);
    return line;
}
