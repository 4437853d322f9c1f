// Loading a 35-track DSK image into a drive and writing it back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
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
    InitDisk(m);
    QuietStdout quiet;
    for (auto _ : state) {
        if (m.disk.Drive1.ReadImage(m, file.path()) != 0) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(m.disk.Drive1.Bits.data());
    }
}
BENCHMARK(BM_LoadDsk)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_WriteBackDsk(benchmark::State& state) {
    DskFile file;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    InitDisk(m);
    QuietStdout quiet;
    const std::string& path = file.path();
    for (auto _ : state) {
        state.PauseTiming();
        m.disk.Drive1.ReadImage(m, path);
        m.disk.Drive1.Modified = 1;
        state.ResumeTiming();
        if (m.disk.Drive1.CloseImage(m, &path) != 0) state.SkipWithError("not written back");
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
    InitDisk(m);
    QuietStdout quiet;
    m.disk.Drive1.ReadImage(m, file.path());
    for (auto _ : state) {
        ImageCopy copy = CopyImage(m.disk.Drive1, file.path());
        benchmark::DoNotOptimize(copy.bits.data());
    }
}
BENCHMARK(BM_FlushCopyDsk)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
