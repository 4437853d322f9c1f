// The ring of the last instructions run while the debugger is armed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Machine;

// An instruction as it started: where, its bytes, the registers and the cycle count.
struct InstructionRecord {
    int64_t cycle = 0;
    uint16_t pc = 0;
    uint8_t bytes[3] = {};
    uint8_t a = 0, x = 0, y = 0, p = 0, sp = 0;
};

// The instruction at PC, now.
InstructionRecord RecordOf(const Machine& m);

class History {
  public:
    static constexpr size_t Capacity = 10000;

    void Add(const InstructionRecord& record);
    size_t Size() const { return size_; }
    // The i-th newest: 0 the last one run.
    const InstructionRecord& Back(size_t i) const;

  private:
    std::vector<InstructionRecord> ring_; // allocated at the first instruction recorded
    size_t next_ = 0, size_ = 0;
};
