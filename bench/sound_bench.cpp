// Speaker conversion and playback costs, and underruns of a paced run on SDL's dummy driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "core/sound/speaker.h"

namespace {

void StartSpeaker(Machine& m) {
    m.speaker.player.reset();
    SetSpeed(m, 1000);
    m.speaker.period = SpkPeriodNominal;
    m.speaker.periodTime = 0;
    m.speaker.playing.store(true);
}

// One buffer emitted from a toggle record with a toggle in every slot.
void BM_SpeakLoopToggleInEverySlot(benchmark::State& state) {
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    StartSpeaker(m);
    // A period beyond any adapted one, in cycles.
    auto period = static_cast<int64_t>(SpkPeriodMax * CyclesPerMs(m)) + 2;
    int64_t emitted = 0;
    for (auto _ : state) {
        std::memset(m.speaker.toggleCounts, 1, sizeof m.speaker.toggleCounts);
        m.speaker.periodTime = 0;
        int32_t before = m.speaker.nextComputed.load();
        SpeakLoop(m, period);
        emitted += m.speaker.nextComputed.load() != before;
        benchmark::DoNotOptimize(m.speaker.levels);
    }
    if (emitted != state.iterations()) state.SkipWithError("a call emitted no buffer");
    m.speaker.playing.store(false);
}
BENCHMARK(BM_SpeakLoopToggleInEverySlot)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One callback of the player with the heavy filter and a ready buffer.
void BM_BufferProcHeavyFilter(benchmark::State& state) {
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    StartSpeaker(m);
    m.speaker.filterStrength.store(3);
    platform::RawAudioFormat format;
    format.format = platform::AudioFloat;
    std::vector<float> out(SpkSamples);
    for (int i = 0; i < SpkSamples; i++)
        m.speaker.levels[0][i].store(static_cast<uint8_t>(i % 9));
    for (auto _ : state) {
        m.speaker.nextPlayed.store(0);
        m.speaker.ready[0].store(1);
        BufferProc(&m, out.data(), out.size() * sizeof(float), format);
        benchmark::DoNotOptimize(out.data());
    }
    m.speaker.filterStrength.store(1);
    m.speaker.playing.store(false);
}
BENCHMARK(BM_BufferProcHeavyFilter)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The processor clicks the speaker at 1 MHz paced to real time while SDL's dummy driver plays;
// underruns after the first second are counted. TARVELIN_PACED_SECONDS sets the length (2).
void BM_PacedRunUnderruns(benchmark::State& state) {
    const char* seconds_text = std::getenv("TARVELIN_PACED_SECONDS");
    int seconds = seconds_text ? std::atoi(seconds_text) : 2;
    std::string runtime =
        (std::filesystem::temp_directory_path() / "tarvelin-bench-XXXXXX").string();
    if (!mkdtemp(runtime.data())) {
        state.SkipWithError("no runtime directory");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    uint32_t underruns = 0;
    float period = 0;
    for (auto _ : state) {
        std::memset(m.memory.ram, 0, 0xC000);
        const uint8_t program[] = {0xA2, 0xB0, 0xCA, 0xD0, 0xFD, 0xAD,
                                   0x30, 0xC0, 0x4C, 0x00, 0x02};
        std::memcpy(m.memory.ram + 0x200, program, sizeof program);
        m.memory.rom[0xFFFC - 0xC000] = 0x00;
        m.memory.rom[0xFFFD - 0xC000] = 0x02;
        SetSpeed(m, 1000);
        m.clock.Pacing = true;
        InitSound(m);
        if (!m.speaker.playing.load()) {
            state.SkipWithError("the dummy audio driver did not open");
            break;
        }
        InitCPU(m);
        {
            Emulation emulation(m);
            emulation.Start();
            emulation.SetRunning(true);
            platform::snooze(1000000);
            uint32_t before = m.speaker.underruns.load();
            platform::snooze(static_cast<int64_t>(seconds - 1) * 1000000);
            underruns = m.speaker.underruns.load() - before;
        }
        period = m.speaker.period;
        ClearSound(m);
    }
    std::filesystem::remove_all(runtime);
    state.counters["underruns"] = underruns;
    state.counters["seconds"] = seconds;
    state.counters["period_ms"] = period; // the adapted buffer period at the end
}
BENCHMARK(BM_PacedRunUnderruns)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
