/*
 * Turns a breakpoint's text into a Breakpoint, tests it against the instruction about to run, and
 * describes it in words. ParseBreakpoint splits the text at commas: the first part gives the kind
 * and place, the others a hit count or terms for the breakpoint's Condition. Meets compares the
 * place with PC or with the list from PredictAccesses. It leaves the condition, the hit count and
 * the enabled flag to its caller.
 */
#include "core/debugger/breakpoints.h"

#include <cstdio>
#include <vector>

#include "core/debugger/symbols.h"
#include "core/machine/machine.h"

namespace {

struct KindName {
    const char* prefix;
    BreakKind kind;
};
// Both ParseBreakpoint and DescribeBreakpoint use this table, so a new kind needs a row here as
// well as a case in Meets.
constexpr KindName KindNames[] = {
    {"exec", BreakKind::Execute},  {"read", BreakKind::Read}, {"write", BreakKind::Write},
    {"access", BreakKind::Access}, {"card", BreakKind::Card},
};

bool InRange(uint16_t address, uint16_t first, uint16_t last) {
    return address >= first && address <= last;
}

// Slot 6, for example, owns $C0E0-$C0EF and $C600-$C6FF. Slot 0 has no ROM page: the formula would
// give $C000-$C0FF, which contains the I/O of every slot.
bool CardTouched(int slot, uint16_t address) {
    auto io = static_cast<uint16_t>(0xC080 + 16 * slot);
    if (InRange(address, io, io + 15)) return true;
    auto rom = static_cast<uint16_t>(0xC000 + 256 * slot);
    return slot > 0 && InRange(address, rom, rom + 255);
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    // The rest is added even when empty, so there is at least one part and parts[0] exists for any
    // text.
    parts.push_back(text.substr(start));
    return parts;
}

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", value);
    return text;
}

} // namespace

bool Breakpoint::Meets(const Machine& m, const Accesses& accesses) const {
    // An execute breakpoint depends on PC alone and ignores the accesses; the other kinds need one
    // access that fits.
    if (kind == BreakKind::Execute) return InRange(m.cpu.PC, first, last);
    for (int i = 0; i < accesses.count; i++) {
        const Access& access = accesses.list[i];
        bool met = false;
        switch (kind) {
        case BreakKind::Read: met = !access.write && InRange(access.address, first, last); break;
        case BreakKind::Write: met = access.write && InRange(access.address, first, last); break;
        case BreakKind::Access: met = InRange(access.address, first, last); break;
        case BreakKind::Card: met = CardTouched(first, access.address); break;
        case BreakKind::Execute: break;
        }
        if (met) return true;
    }
    return false;
}

bool ParseBreakpoint(const std::string& text, const Symbols& symbols, Breakpoint& out,
                     std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<std::string> parts = SplitCommas(text);
    std::string place = parts[0];
    // Built apart and moved to out at the end, so a text that fails leaves out as it was. Without
    // a prefix the kind stays Execute.
    Breakpoint b;
    b.text = text;
    size_t colon = place.find(':');
    if (colon != std::string::npos) {
        std::string prefix = place.substr(0, colon);
        bool known = false;
        for (const KindName& name : KindNames)
            if (prefix == name.prefix) b.kind = name.kind, known = true;
        if (!known)
            return fail("not a kind of breakpoint: '" + prefix +
                        "' (exec, read, write, access, card)");
        place.erase(0, colon + 1);
    }
    uint32_t first = 0, last = 0;
    size_t dot = place.find('.', 1); // a label of ld65 may not start with a dot here
    if (!ParseDebugNumber(place.substr(0, dot), symbols, first))
        return fail("not an address or a known name: '" + place.substr(0, dot) + "'");
    // A single address is a range of one, first and last being equal.
    last = first;
    if (dot != std::string::npos && !ParseDebugNumber(place.substr(dot + 1), symbols, last))
        return fail("not an address or a known name: '" + place.substr(dot + 1) + "'");
    if (last < first) return fail("the range ends before it starts: '" + place + "'");
    // For a card the number is a slot, so a range such as card:6.7 is refused.
    if (b.kind == BreakKind::Card && (first > 7 || last != first))
        return fail("not a slot (0-7): '" + place + "'");
    // The casts lose nothing: ParseDebugNumber yields at most $FFFF.
    b.first = static_cast<uint16_t>(first);
    b.last = static_cast<uint16_t>(last);
    for (size_t i = 1; i < parts.size(); i++) {
        const std::string& part = parts[i];
        if (part.rfind("hits=", 0) == 0) {
            uint32_t hits = 0;
            std::string digits = part.substr(5);
            // The order of these tests matters: stoul runs only on one to nine digits, so it
            // cannot throw and the value fits 32 bits. The count is decimal, unlike addresses:
            // hits=10 means ten.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
                digits.size() > 9 || (hits = static_cast<uint32_t>(std::stoul(digits))) == 0)
                return fail("not a hit count (1 or more): '" + part + "'");
            // Each further condition part is added to the same Condition, and all must hold.
            // Condition::Parse fills *error itself.
            b.hitsBeforeStop = hits;
        } else if (!b.condition.Parse(part, symbols, error)) {
            return false;
        }
    }
    out = std::move(b);
    return true;
}

// Gives, for example, "write $0400.$07FF if A=3, hit 5". The hit count is left out when it is 1,
// the default.
std::string DescribeBreakpoint(const Breakpoint& b, const Symbols& symbols) {
    std::string text;
    for (const KindName& name : KindNames)
        if (name.kind == b.kind) text = name.prefix;
    if (b.kind == BreakKind::Card) return text + " slot " + std::to_string(b.first);
    text += " " + Hex4(b.first);
    if (b.last != b.first) text += "." + Hex4(b.last);
    if (const std::string* name = symbols.NameOf(b.first)) text += " (" + *name + ")";
    if (!b.condition.Empty()) text += " if " + b.condition.Text();
    if (b.hitsBeforeStop > 1) text += ", hit " + std::to_string(b.hitsBeforeStop);
    return text;
}
