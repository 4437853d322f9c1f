// cpu_step_tests FILE...: runs every case of single-step test files (one instruction from a
// given state in flat RAM), compares the state after it and every bus cycle it made, and prints
// one line per failing case, then "N cases, M failed".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"

namespace {

struct Registers {
    uint16_t pc;
    uint8_t s, a, x, y, p;
};

struct State {
    Registers registers;
    std::vector<std::pair<uint16_t, uint8_t>> ram;
};

struct BusCycle {
    uint16_t address;
    uint8_t value;
    bool write;
    bool operator==(const BusCycle&) const = default;
};

struct Case {
    std::string name;
    State initial, final;
    std::vector<BusCycle> bus; // one a cycle
};

// The bus cycles of the instruction running, as the processor reports them.
std::vector<BusCycle> recorded;

// Reads the cases of one file; false when it is truncated or damaged.
class Reader {
  public:
    explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool AtEnd() const { return at_ == bytes_.size(); }
    bool Read(Case& c) {
        if (!Has(10)) return false;
        c.name.assign(reinterpret_cast<const char*>(&bytes_[at_]),
                      strnlen(reinterpret_cast<const char*>(&bytes_[at_]), 10));
        at_ += 10;
        if (!ReadState(c.initial) || !ReadState(c.final) || !Has(1)) return false;
        size_t cycles = bytes_[at_++];
        if (!Has(4 * cycles)) return false;
        c.bus.clear();
        for (size_t i = 0; i < cycles; i++, at_ += 4) {
            char kind = static_cast<char>(bytes_[at_ + 3]);
            if (kind != 'r' && kind != 'w') return false;
            c.bus.push_back({static_cast<uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]),
                             bytes_[at_ + 2], kind == 'w'});
        }
        return true;
    }

  private:
    bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
    bool ReadState(State& s) {
        if (!Has(8)) return false;
        const uint8_t* b = &bytes_[at_];
        s.registers = {static_cast<uint16_t>(b[0] << 8 | b[1]), b[2], b[3], b[4], b[5], b[6]};
        size_t count = b[7];
        at_ += 8;
        if (!Has(3 * count)) return false;
        s.ram.clear();
        for (size_t i = 0; i < count; i++, at_ += 3)
            s.ram.emplace_back(static_cast<uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]),
                               bytes_[at_ + 2]);
        return true;
    }
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

void Append(std::string& out, const char* format, unsigned got, unsigned expected) {
    char text[80];
    std::snprintf(text, sizeof text, format, got, expected);
    out += text;
}

std::string Describe(const std::vector<BusCycle>& bus, size_t i) {
    if (i >= bus.size()) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%s $%04X = $%02X", bus[i].write ? "write" : "read",
                  bus[i].address, bus[i].value);
    return text;
}

// The first bus cycle that differs, counted from 1 (the opcode fetch); empty when none does.
std::string BusDifference(const std::vector<BusCycle>& expected) {
    for (size_t i = 0; i < std::max(recorded.size(), expected.size()); i++) {
        if (i < recorded.size() && i < expected.size() && recorded[i] == expected[i]) continue;
        return " cycle " + std::to_string(i + 1) + ": " + Describe(recorded, i) + ", expected " +
               Describe(expected, i);
    }
    return "";
}

// 64 KiB of plain RAM behind every page: reads and writes land there with nothing more to do.
alignas(256) uint8_t flat[65536];

void MapFlatRam(Machine& m) {
    MapRamReads(m.memory, 0, 256, flat);
    MapPlainWrites(m.memory, 0, 256, flat);
}

// Runs one case; returns what differs, empty when nothing does. Without measureResult, A and
// the N and Z flags are not compared.
std::string Run(Machine& m, const Case& c, bool measureResult) {
    MapFlatRam(m);
    std::memset(flat, 0, sizeof flat);
    for (auto [address, value] : c.initial.ram)
        flat[address] = value;
    const Registers& in = c.initial.registers;
    m.cpu.PC = in.pc;
    m.cpu.SP = in.s;
    m.cpu.A = in.a;
    m.cpu.X = in.x;
    m.cpu.Y = in.y;
    m.cpu.P = in.p;
    int64_t before = m.clock.EmulatedCycles.load();
    recorded.clear();
    CPU(m); // CyclesPerSlice is 1: exactly one instruction
    int cycles = static_cast<int>(m.clock.EmulatedCycles.load() - before);

    std::string diff;
    const Registers& out = c.final.registers;
    if (m.cpu.PC != out.pc) Append(diff, " PC $%04X (expected $%04X)", m.cpu.PC, out.pc);
    if (m.cpu.SP != out.s) Append(diff, " S $%02X (expected $%02X)", m.cpu.SP, out.s);
    if (measureResult && m.cpu.A != out.a)
        Append(diff, " A $%02X (expected $%02X)", m.cpu.A, out.a);
    if (m.cpu.X != out.x) Append(diff, " X $%02X (expected $%02X)", m.cpu.X, out.x);
    if (m.cpu.Y != out.y) Append(diff, " Y $%02X (expected $%02X)", m.cpu.Y, out.y);
    uint8_t compared = measureResult ? 0xFF : 0x7D;
    if ((m.cpu.P ^ out.p) & compared) Append(diff, " P $%02X (expected $%02X)", m.cpu.P, out.p);
    for (auto [address, value] : c.final.ram) {
        if (flat[address] != value) {
            char text[48];
            std::snprintf(text, sizeof text, " $%04X=$%02X (expected $%02X)", address,
                          flat[address], value);
            diff += text;
        }
        flat[address] = 0;
    }
    for (int address = 0; address < 65536; address++)
        if (flat[address]) Append(diff, " stray write $%04X=$%02X", address, flat[address]);
    auto expectedCycles = static_cast<int>(c.bus.size());
    if (cycles != expectedCycles) Append(diff, " cycles %u (expected %u)", cycles, expectedCycles);
    diff += BusDifference(c.bus);
    return diff;
}

uint8_t Opcode(const Case& c) {
    for (auto [address, value] : c.initial.ram)
        if (address == c.initial.registers.pc) return value;
    return 0;
}

bool IsBcd(uint8_t value) {
    return (value & 0x0F) <= 9 && (value >> 4) <= 9;
}

// The 65C02 set holds the NMOS chip's results for decimal SBC of non-BCD numbers; the 65C02
// adjusts the result in another order (as the decimal tests of the dormann set check), so A, N
// and Z of such cases are no measure. The operand is the byte read before the extra cycle.
bool IsNmosResult(const Machine& m, const Case& c) {
    static const uint8_t sbc[] = {0xE1, 0xE5, 0xE9, 0xED, 0xF1, 0xF2, 0xF5, 0xF9, 0xFD};
    if (!m.cpu.CMOS.load() || !(c.initial.registers.p & 0x08) || c.bus.size() < 2) return false;
    if (std::find(std::begin(sbc), std::end(sbc), Opcode(c)) == std::end(sbc)) return false;
    return !IsBcd(c.initial.registers.a) || !IsBcd(c.bus[c.bus.size() - 2].value);
}

void DiscardTrace(const char*) {}

} // namespace

void RecordBusCycle(uint16_t address, uint8_t value, bool write) {
    recorded.push_back({address, value, write});
}

int main(int argc, char** argv) {
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--65c02") == 0) {
        m.cpu.CMOS.store(1);
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: cpu_step_tests [--65c02] FILE...\n");
        return 2;
    }
    platform::SetTraceSink(DiscardTrace); // the invalid-opcode lines
    m.clock.CyclesPerSlice.store(1);
    long cases = 0, failed = 0, nmosResults = 0;
    for (int i = first; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cpu_step_tests: cannot read '%s'\n", argv[i]);
            return 2;
        }
        Reader reader(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        Case c;
        while (!reader.AtEnd()) {
            if (!reader.Read(c)) {
                std::fprintf(stderr,
                             "cpu_step_tests: '%s' is truncated or damaged after %ld cases\n",
                             argv[i], cases);
                return 2;
            }
            bool nmosResult = IsNmosResult(m, c);
            nmosResults += nmosResult;
            cases++;
            std::string diff = Run(m, c, !nmosResult);
            if (diff.empty()) continue;
            failed++;
            std::printf("opcode $%02X case \"%s\":%s\n", Opcode(c), c.name.c_str(), diff.c_str());
        }
    }
    if (nmosResults)
        std::printf("%ld cases of 65C02 decimal SBC of non-BCD numbers: A, N and Z not compared\n",
                    nmosResults);
    std::printf("%ld cases, %ld failed\n", cases, failed);
    return failed ? 1 : 0;
}
