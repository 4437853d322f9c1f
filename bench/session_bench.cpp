// Freezing and unfreezing the machine with both drives holding a DSK image and a short list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "core/machine/machine.h"
#include "core/platform/trace.h"
#include "core/session/session.h"

namespace {

// Times saving a machine to a state file and reading it back, with both drives filled in memory so
// that no disk image file is needed. The freeze benchmark writes the same path every round. The
// restore benchmark writes the file once before its loop, then empties both drives and reads it
// back each round. The file lives in a temporary directory that is removed at the end.
struct Scratch {
    std::string dir;
    Scratch() {
        char pattern[] = "/tmp/tarvelin-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    ~Scratch() {
        // The file goes first because rmdir removes only an empty directory.
        std::remove((dir + "/state.frz").c_str());
        ::rmdir(dir.c_str());
    }
};

void FillDrives(Machine& m) {
    InitDisk(Disk6(m));
    for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
        drive->ImageKind = DskImage;
        drive->TrackCount = DskMinTracks;
        drive->TrackLength = DskTrackLength;
        std::vector<uint8_t> nibbles(size_t{DskMinTracks} * DskTrackLength);
        // The call takes no length, so the track count and length are set beforehand and the
        // buffer holds their product.
        drive->SetImageNibbles(nibbles.data());
        drive->Playlist = {"/nowhere/one.dsk", "/nowhere/two.dsk"};
        drive->PlaylistSize = 2;
    }
}

void BM_Freeze(benchmark::State& state) {
    Scratch scratch;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    FillDrives(m);
    std::string path = scratch.dir + "/state.frz";
    for (auto _ : state)
        benchmark::DoNotOptimize(FreezeSession(m, path));
}
BENCHMARK(BM_Freeze)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state) {
    Scratch scratch;
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    FillDrives(m);
    std::string path = scratch.dir + "/state.frz";
    // Frozen outside the loop, so the timing covers no writing of the state file.
    FreezeSession(m, path);
    platform::SetTraceSink(platform::DiscardTrace); // the header's trace line would fill the report
    for (auto _ : state) {
        Disk6(m).Drive1.Init(1); // no write-back between rounds
        Disk6(m).Drive2.Init(2);
        benchmark::DoNotOptimize(RestoreSession(m, path));
    }
    platform::SetTraceSink(nullptr);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);

} // namespace
