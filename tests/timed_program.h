// 6502 programs of known cycle counts, assembled into memory by hand for the timing tests.
// Cycle counts are those of the 6502 data sheet: LDX/LDY # 2, DEX/DEY 2, BNE 3 taken and 2 not
// (within a page), NOP 2, BIT zp 3, LDA/STA abs 4, JMP abs 3.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "core/machine/machine.h"

class TimedProgram {
  public:
    // A program that fits in the page of `origin`.
    TimedProgram(Machine& m, uint16_t origin) : m_(m), pc_(origin), page_(origin >> 8) {}

    uint16_t Here() const { return pc_; }
    // Cycles of the instructions emitted so far, loops run through.
    int64_t Cycles() const { return cycles_; }

    void Lda(uint16_t address) { Absolute(0xAD, address, 4); }
    void Sta(uint16_t address) { Absolute(0x8D, address, 4); }
    void Jmp(uint16_t address) { Absolute(0x4C, address, 3); }
    // Any other instruction, with its cycles.
    void Instruction(std::initializer_list<uint8_t> bytes, int cycles) {
        Emit(bytes);
        cycles_ += cycles;
    }

    // Exactly `cycles` (2 or more) cycles of loops and padding; X and Y are lost.
    void Delay(int64_t cycles) {
        ASSERT_GE(cycles, 2);
        if (cycles >= 1300) { // LDY #k; LDX #0; DEX; BNE -3; DEY; BNE -8: 1286 k + 1 cycles
            int64_t k = (cycles - 20) / 1286;
            ASSERT_LE(k, 255);
            Emit({0xA0, static_cast<uint8_t>(k), 0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0x88, 0xD0, 0xF8});
            cycles -= 1286 * k + 1;
            cycles_ += 1286 * k + 1;
        }
        if (cycles >= 20) { // LDX #n; DEX; BNE -3: 5 n + 1 cycles
            int64_t n = (cycles - 10) / 5;
            Emit({0xA2, static_cast<uint8_t>(n), 0xCA, 0xD0, 0xFD});
            cycles -= 5 * n + 1;
            cycles_ += 5 * n + 1;
        }
        if (cycles % 2) {
            Emit({0x24, 0x00}); // BIT $00
            cycles -= 3;
            cycles_ += 3;
        }
        for (; cycles > 0; cycles -= 2, cycles_ += 2)
            Emit({0xEA});
    }

  private:
    void Absolute(uint8_t opcode, uint16_t address, int cycles) {
        Emit({opcode, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
        cycles_ += cycles;
    }
    void Emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t byte : bytes) {
            // A branch across a page would take a cycle more.
            ASSERT_EQ(pc_ >> 8, page_) << "the program leaves its page";
            m_.memory.ram[pc_++] = byte;
        }
    }

    Machine& m_;
    uint16_t pc_;
    int page_;
    int64_t cycles_ = 0;
};
