/*
 * Parses and evaluates the conditions of breakpoints, and reads the numbers and names that the
 * debugger accepts. Condition::Parse splits a text at "&&" into terms, each an operand, a
 * comparison and a fixed number, and adds them to terms_. Holds later takes each operand's present
 * value through ValueOf and compares it. Names are resolved to addresses while parsing, so
 * evaluation needs no symbols.
 */
#include "core/debugger/condition.h"

#include <cctype>
#include <cstdlib>

#include "core/debugger/symbols.h"
#include "core/machine/machine.h"

namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty text gives false, which is how a bare "$" or "0x" is refused as a number.
bool AllOf(const std::string& text, const char* digits) {
    return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

} // namespace

// Numbers are hexadecimal with or without a prefix: "10" is 16. A prefix skips the symbol lookup,
// so $ADD is the number even when a label is called ADD. On failure value is left unchanged.
bool ParseDebugNumber(const std::string& raw, const Symbols& symbols, uint32_t& value) {
    std::string text = Trim(raw);
    std::string digits = text;
    if (text.rfind("$", 0) == 0)
        digits = text.substr(1);
    else if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
        digits = text.substr(2);
    else if (std::optional<uint16_t> address = symbols.AddressOf(text)) {
        value = *address; // a name first: "add" or "fade" may be labels
        return true;
    }
    // Four digits at most keep the value within $FFFF, which callers rely on when they narrow it
    // to 16 bits.
    if (digits.size() > 4 || !AllOf(digits, "0123456789abcdefABCDEF")) return false;
    value = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
}

uint32_t Condition::ValueOf(const Machine& m, const Term& term) {
    const Processor& cpu = m.cpu;
    // A flag counts as 0 or 1 whatever its bit, so "N=1" tests bit 7 of P.
    auto flag = [&](uint8_t bit) { return (cpu.P & bit) ? 1u : 0u; };
    switch (term.operand) {
    case Operand::A: return cpu.A;
    case Operand::X: return cpu.X;
    case Operand::Y: return cpu.Y;
    case Operand::SP: return cpu.SP;
    case Operand::P: return cpu.P;
    case Operand::PC: return cpu.PC;
    case Operand::N: return flag(0x80);
    case Operand::V: return flag(0x40);
    case Operand::D: return flag(0x08);
    case Operand::I: return flag(0x04);
    case Operand::Z: return flag(0x02);
    case Operand::C: return flag(0x01);
    case Operand::Memory: return ReadMemory(m, term.address);
    }
    return 0;
}

// With no terms the result is true, so an empty condition restricts nothing. Comparisons are
// unsigned: $FF is greater than $7F.
bool Condition::Holds(const Machine& m) const {
    for (const Term& term : terms_) {
        uint32_t left = ValueOf(m, term);
        bool holds = false;
        switch (term.compare) {
        case Compare::Equal: holds = left == term.value; break;
        case Compare::NotEqual: holds = left != term.value; break;
        case Compare::Less: holds = left < term.value; break;
        case Compare::LessEqual: holds = left <= term.value; break;
        case Compare::Greater: holds = left > term.value; break;
        case Compare::GreaterEqual: holds = left >= term.value; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Condition::Parse(const std::string& text, const Symbols& symbols, std::string* error) {
    struct OperatorName {
        const char* text;
        Compare compare;
    };
    // Two-character operators first, so that "<=" is not read as "<".
    static constexpr OperatorName Operators[] = {
        {"==", Compare::Equal},        {"!=", Compare::NotEqual}, {"<=", Compare::LessEqual},
        {">=", Compare::GreaterEqual}, {"=", Compare::Equal},     {"<", Compare::Less},
        {">", Compare::Greater},
    };
    struct OperandName {
        const char* text;
        Operand operand;
    };
    static constexpr OperandName Operands[] = {
        {"A", Operand::A},  {"X", Operand::X}, {"Y", Operand::Y},   {"SP", Operand::SP},
        {"S", Operand::SP}, {"P", Operand::P}, {"PC", Operand::PC}, {"N", Operand::N},
        {"V", Operand::V},  {"D", Operand::D}, {"I", Operand::I},   {"Z", Operand::Z},
        {"C", Operand::C},
    };
    auto fail = [&](const std::string& term) {
        if (error)
            *error = "not a condition: '" + term +
                     "' (REGISTER, FLAG or [ADDR], then == != < <= > >=, then a number)";
        return false;
    };
    // Terms are collected here first, so an error in a later term leaves terms_ and text_
    // unchanged.
    std::vector<Term> parsed;
    // The <= lets an empty term through to be refused: for "A=1&&" start becomes 5, the text's
    // size, and the empty rest has no operator. Without "&&", start ends past the size and the
    // loop stops.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find("&&", start);
        if (end == std::string::npos) end = text.size();
        std::string term = Trim(text.substr(start, end - start));
        start = end + 2;
        Term t{};
        size_t at = std::string::npos, width = 0;
        // The table's order decides, not the place in the term. When nothing matches, at is left
        // as npos by the last search.
        for (const OperatorName& op : Operators)
            if ((at = term.find(op.text)) != std::string::npos) {
                t.compare = op.compare;
                width = std::char_traits<char>::length(op.text);
                break;
            }
        if (at == std::string::npos) return fail(term);
        std::string left = Trim(term.substr(0, at)), right = Trim(term.substr(at + width));
        // Upper case lets "a" or "pc" match the operand names. The right side keeps its case,
        // being a number or a symbol: in "A=A" the second A is $0A, unless a symbol has that name.
        for (char& c : left)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool known = false;
        for (const OperandName& name : Operands)
            if (left == name.text) t.operand = name.operand, known = true;
        if (!known && left.size() > 2 && left.front() == '[' && left.back() == ']') {
            uint32_t address;
            // The address is cut from term, not from left, because left is now in upper case and
            // would spoil a symbol's name.
            if (!ParseDebugNumber(
                    term.substr(term.find('[') + 1, term.find(']') - term.find('[') - 1), symbols,
                    address))
                return fail(term);
            t.operand = Operand::Memory;
            t.address = static_cast<uint16_t>(address);
            known = true;
        }
        if (!known || !ParseDebugNumber(right, symbols, t.value)) return fail(term);
        parsed.push_back(t);
    }
    // Appending joins this text to earlier ones with "and": the breakpoint parts "A=1" and "X=2"
    // give two terms and the text "A=1 && X=2".
    terms_.insert(terms_.end(), parsed.begin(), parsed.end());
    text_ += (text_.empty() ? "" : " && ") + Trim(text);
    return true;
}
