// The Mockingboard's cost: one emulated second of a machine with sound on, a program that plays
// music on both AYs (three tones, noise, an envelope) from a 50 Hz timer interrupt, with the
// card, with the card silent, and without it; each buffer is mixed as the player would.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/machine/card.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"

namespace {

// A small 6502 assembler of what the program needs.
struct Code {
    std::vector<uint8_t> bytes;
    void Op(std::initializer_list<uint8_t> op) { bytes.insert(bytes.end(), op); }
    void Abs(uint8_t op, uint16_t address) {
        Op({op, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
    }
    void LdaImm(uint8_t value) { Op({0xA9, value}); }
    void Sta(uint16_t address) { Abs(0x8D, address); }
    // AY register reg of the chip behind the 6522 at via := A after `load`.
    template <typename Load> void AyWrite(uint16_t via, uint8_t reg, Load load) {
        LdaImm(reg);
        Sta(via + 1);
        for (uint8_t control : {0x07, 0x04}) {
            LdaImm(control);
            Sta(via);
        }
        load();
        Sta(via + 1);
        for (uint8_t control : {0x06, 0x04}) {
            LdaImm(control);
            Sta(via);
        }
    }
};

constexpr uint16_t Start = 0x0800, Handler = 0x2000; // the setup takes 1 KiB
constexpr uint16_t Vias[2] = {0xC400, 0xC480};

void LoadMusic(Machine& m, bool music) {
    Code setup;
    setup.Op({0x78}); // SEI
    for (uint16_t via : Vias) {
        for (auto [reg, value] : {std::pair{3, 0xFF}, {2, 0x07}, {0, 0x00}, {0, 0x04}}) {
            setup.LdaImm(static_cast<uint8_t>(value));
            setup.Sta(static_cast<uint16_t>(via + reg));
        }
        if (!music) continue;
        const std::pair<uint8_t, uint8_t> writes[] = {
            {0, 200},  {1, 0},  {2, 150}, {3, 1},     {4, 90}, {5, 0},  {6, 12},
            {7, 0x18}, {8, 13}, {9, 11},  {10, 0x10}, {11, 0}, {12, 8}, {13, 14}};
        for (auto [reg, value] : writes)
            setup.AyWrite(via, reg, [&setup, value] { setup.LdaImm(value); });
    }
    // T1 free-running at 50 Hz on the first 6522, its interrupt enabled.
    const uint16_t latch = 20406;
    for (auto [reg, value] :
         {std::pair{0x0B, 0x40}, {0x04, latch & 0xFF}, {0x05, latch >> 8}, {0x0E, 0xC0}}) {
        setup.LdaImm(static_cast<uint8_t>(value));
        setup.Sta(static_cast<uint16_t>(Vias[0] + reg));
    }
    setup.Op({0x58});                                                   // CLI
    setup.Abs(0x4C, static_cast<uint16_t>(Start + setup.bytes.size())); // JMP *
    // The handler: acknowledge, step a note on channel A of both chips.
    Code handler;
    handler.Abs(0x2C, Vias[0] + 4); // BIT T1C-L
    handler.Op({0xE6, 0x10});       // INC $10
    for (uint16_t via : Vias)
        handler.AyWrite(via, 0, [&handler] { handler.Op({0xA5, 0x10}); }); // LDA $10
    handler.Op({0x40});                                                    // RTI
    std::memcpy(m.memory.ram + Start, setup.bytes.data(), setup.bytes.size());
    std::memcpy(m.memory.ram + Handler, handler.bytes.data(), handler.bytes.size());
    m.memory.rom[0xFFFE - 0xC000] = static_cast<uint8_t>(Handler),
                          m.memory.rom[0xFFFF - 0xC000] = Handler >> 8;
}

// Arg 0: no card; 1: the card, silent; 2: the card playing.
void BM_MockingboardEmulatedSecond(benchmark::State& state) {
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    if (state.range(0) == 0) InstallCard(m, 4, nullptr);
    LoadMusic(m, state.range(0) == 2);
    SetSpeed(m, 1000);
    m.clock.Pacing = false;
    m.cpu.PC = Start;
    m.speaker.player.reset();
    m.speaker.playing.store(true);
    platform::RawAudioFormat format;
    format.format = platform::AudioFloat;
    format.channel_count = 2;
    std::vector<float> out(2 * SpkSamples);
    int64_t second = CyclesForMs(m, 1000);
    uint8_t interrupts = 0;
    for (auto _ : state) {
        uint8_t before = m.memory.ram[0x10];
        int64_t end = m.clock.EmulatedCycles.load() + second;
        while (m.clock.EmulatedCycles.load() < end) {
            int32_t before = m.speaker.nextComputed.load();
            RunSlice(m, end);
            if (m.speaker.nextComputed.load() == before) continue;
            m.speaker.nextPlayed.store(before);
            BufferProc(&m, out.data(), out.size() * sizeof(float), format);
        }
        benchmark::DoNotOptimize(out.data());
        interrupts = static_cast<uint8_t>(m.memory.ram[0x10] - before);
    }
    m.speaker.playing.store(false);
    state.counters["interrupts"] = interrupts; // a second's, 50 with the card
}
BENCHMARK(BM_MockingboardEmulatedSecond)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("card")
    ->Unit(benchmark::kMillisecond);

} // namespace
