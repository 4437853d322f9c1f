// A condition on the registers, the flags or a memory byte: "A==$10", "X<5 && [$0300]!=0", "C=1".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Machine;
class Symbols;

class Condition {
  public:
    // Empty: always true.
    bool Empty() const { return terms_.empty(); }
    bool Holds(const Machine& m) const;
    // Adds the terms of text (joined by "&&"); false, with *error, when one is not understood.
    bool Parse(const std::string& text, const Symbols& symbols, std::string* error);
    const std::string& Text() const { return text_; }

  private:
    enum class Operand : uint8_t { A, X, Y, SP, P, PC, N, V, D, I, Z, C, Memory };
    enum class Compare : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    struct Term {
        Operand operand;
        uint16_t address; // of Memory
        Compare compare;
        uint32_t value;
    };
    static uint32_t ValueOf(const Machine& m, const Term& term);
    std::vector<Term> terms_;
    std::string text_;
};

// A number as the debugger reads one, in hexadecimal as the monitor and --pc take them: "$1F",
// "0x1F", "1F", or a name the symbols know (before a bare number: "add" may be a label).
bool ParseDebugNumber(const std::string& text, const Symbols& symbols, uint32_t& value);
