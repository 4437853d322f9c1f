// Processor throughput on the 6502 functional test, unthrottled.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/machine/processor_thread.h"

namespace {

// Measures how fast the processor core runs a 64 KiB 6502 test image, from 0x0400 until IsTrapped
// holds. An untimed pass first steps through the program to count its instructions, then the timed
// loop runs it whole and adds up the emulated cycles. Both passes start through the same setup. A
// file that can't be read gives an empty vector, and the benchmark is skipped.
std::vector<uint8_t> LoadFunctionalTest() {
    const char* env = std::getenv("TARVELIN_TEST_DATA");
    std::filesystem::path dir = env && *env
                                    ? std::filesystem::path(env)
                                    : std::filesystem::path(TARVELIN_SOURCE_DIR) / ".." / "shared";
    std::ifstream in(dir / "cpu" / "6502_functional_test.bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void StartFunctionalTest(Machine& m, const std::vector<uint8_t>& image, uint8_t cmos) {
    LoadFlatImage(m, image.data());
    m.cpu.CMOS.store(cmos);
    SetSpeed(m, 1000);
    m.clock.EmulatedCycles.store(0);
    m.clock.PacedCycles.store(0);
    ResetProcessor(m);
    // Set after ResetProcessor, since a 6502 reset takes PC from the reset vector and would
    // replace this entry address.
    m.cpu.PC = 0x0400;
}

// Instructions the test executes, counted once one at a time.
int64_t CountInstructions(Machine& m, const std::vector<uint8_t>& image, uint8_t cmos) {
    StartFunctionalTest(m, image, cmos);
    // Any instruction uses up a one-cycle slice, so each CPU call runs just one and counting calls
    // counts instructions.
    m.clock.CyclesPerSlice.store(1);
    int64_t count = 0;
    while (!IsTrapped(m)) {
        CPU(m);
        count++;
    }
    m.clock.CyclesPerSlice.store(2000);
    return count;
}

void BM_FunctionalTest(benchmark::State& state) {
    static const std::vector<uint8_t> image = LoadFunctionalTest();
    if (image.size() != 65536) {
        state.SkipWithError("6502_functional_test.bin is absent");
        return;
    }
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    auto cmos = static_cast<uint8_t>(state.range(0));
    int64_t instructions = CountInstructions(m, image, cmos);
    int64_t cycles = 0;
    for (auto _ : state) {
        StartFunctionalTest(m, image, cmos);
        while (!IsTrapped(m))
            CPU(m);
        // The setup zeroed this counter, so only the cycles of the run just finished are added.
        cycles += m.clock.EmulatedCycles.load();
    }
    if (m.cpu.PC != 0x3469) state.SkipWithError("the test did not reach its success trap");
    // kIsRate divides by the measured time: 50,000,000 cycles in 0.5 s give 50 / 0.5 = 100 MHz.
    state.counters["emulated_MHz"] =
        benchmark::Counter(static_cast<double>(cycles) / 1e6, benchmark::Counter::kIsRate);
    state.counters["MIPS"] = benchmark::Counter(
        static_cast<double>(instructions * state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FunctionalTest)->Arg(0)->Arg(1)->ArgName("cmos")->Unit(benchmark::kMillisecond);

} // namespace
