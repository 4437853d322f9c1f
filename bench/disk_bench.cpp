// Loading a 35-track DSK image into a drive and writing it back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/woz_image.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"

namespace {

// A 35-track DSK file with varied bytes in a temporary directory, removed at the end.
class DskFile {
  public:
    DskFile() {
        char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/bench.dsk";
        std::vector<uint8_t> bytes(35 * 4096);
        uint32_t state = 1;
        for (auto& b : bytes)
            b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
        platform::File file(path_, platform::OpenMode::CreateWriteTruncate);
        file.Write(bytes.data(), bytes.size());
    }
    ~DskFile() {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
};

// The trace lines of loads and write-backs go nowhere while a benchmark runs.
class QuietStdout {
  public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

  private:
    int saved_;
};

void BM_LoadDsk(benchmark::State& state) {
    DskFile file;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    InitDisk(Disk6(m));
    QuietStdout quiet;
    for (auto _ : state) {
        if (Disk6(m).Drive1.ReadImage(m, file.path()) != 0) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(Disk6(m).Drive1.Bits.data());
    }
}
BENCHMARK(BM_LoadDsk)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_WriteBackDsk(benchmark::State& state) {
    DskFile file;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    InitDisk(Disk6(m));
    QuietStdout quiet;
    const std::string& path = file.path();
    for (auto _ : state) {
        state.PauseTiming();
        Disk6(m).Drive1.ReadImage(m, path);
        Disk6(m).Drive1.Modified = 1;
        state.ResumeTiming();
        if (Disk6(m).Drive1.CloseImage(m, &path) != 0) state.SkipWithError("not written back");
    }
}
BENCHMARK(BM_WriteBackDsk)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// What a motor-off flush holds the processor for: the copy of a 35-track DSK's track image.
void BM_FlushCopyDsk(benchmark::State& state) {
    DskFile file;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    SDrive& drive = Disk6(m).Drive1;
    InitDisk(Disk6(m));
    QuietStdout quiet;
    drive.ReadImage(m, file.path());
    for (auto _ : state) {
        ImageCopy copy = CopyImage(drive, file.path());
        benchmark::DoNotOptimize(copy.bits.data());
    }
}
BENCHMARK(BM_FlushCopyDsk)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A machine and a WOZ file made from a 35-track DSK by the project's own code, removed at the
// end; trace lines go nowhere meanwhile.
class WozBench {
  public:
    WozBench() {
        InitDisk(Disk6(m));
        Disk6(m).Drive1.ReadImage(m, dsk_.path());
        const SDrive& d = Disk6(m).Drive1;
        WozDescription description;
        description.map = WholeTrackMap(static_cast<int>(d.TrackBits.size()));
        std::vector<uint8_t> woz = BuildWoz(description, d.Bits.data(), d.TrackBits, d.TrackStride);
        Disk6(m).Drive1.Init(1);
        path = dsk_.path() + ".woz";
        platform::File file(path, platform::OpenMode::CreateWriteTruncate);
        file.Write(woz.data(), woz.size());
    }
    ~WozBench() { std::remove(path.c_str()); }

  private:
    DskFile dsk_;
    std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
    QuietStdout quiet_;

  public:
    Machine& m = *machine_;
    std::string path;
};

// The decode of a WOZ file into the drive's tracks: chunks checked, CRC, tracks copied.
void BM_LoadWoz(benchmark::State& state) {
    WozBench bench;
    Machine& m = bench.m;
    for (auto _ : state) {
        if (Disk6(m).Drive1.ReadImage(m, bench.path) != 0) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(Disk6(m).Drive1.Bits.data());
    }
}
BENCHMARK(BM_LoadWoz)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One emulated second of a WOZ disk turning under a program that reads the data register every
// 32 cycles (a nibble's time): every bit cell goes through the sequencer.
void BM_WozDiskTurningOneSecond(benchmark::State& state) {
    WozBench bench;
    Machine& m = bench.m;
    DiskII& disk = Disk6(m);
    if (disk.Drive1.ReadImage(m, bench.path) != 0) state.SkipWithError("not loaded");
    IORdDisk(m, disk, 0xE9);
    uint8_t seen = 0;
    for (auto _ : state) {
        for (int64_t cycle = 0; cycle < SpinDownCycles; cycle += 32) {
            m.clock.EmulatedCycles += 32;
            seen ^= IORdDisk(m, disk, 0xEC);
        }
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_WozDiskTurningOneSecond)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
