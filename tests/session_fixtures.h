// Machine and drive states for the frozen-session tests: set up, captured and compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "test_support.h"
#include "video/graphic.h"

namespace session_test {

using Bytes = std::vector<uint8_t>;

// A DSK file of `tracks` tracks whose bytes follow a pattern chosen by seed.
inline std::string MakeDsk(const TempDir& dir, const std::string& name, int tracks, int seed) {
    Bytes bytes(static_cast<size_t>(tracks) * DskTrackBytes);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    WriteFileBytes(dir.File(name), bytes);
    return dir.File(name);
}

inline std::string MakeNib(const TempDir& dir, const std::string& name, int seed) {
    Bytes bytes(NibImageBytes);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(0x80 | (i + seed));
    WriteFileBytes(dir.File(name), bytes);
    return dir.File(name);
}

// Gives the drive a list and loads entry `index` of it.
inline void PutList(SDrive& drive, const std::vector<std::string>& paths, int index) {
    drive.Playlist = paths;
    drive.PlaylistSize = static_cast<int32_t>(paths.size());
    drive.PlaylistIndex = index;
    ASSERT_EQ(drive.ReadImage(paths[index]), 0);
}

struct MachineState {
    uint8_t a, x, y, sp, p;
    uint16_t pc;
    int64_t simCycles, timCycles;
    Bytes mem, rom, ramLan;
    uint8_t lanRead, lanWrite, lanWriteBis;
    int32_t lanPage;
    uint8_t graphText, all4Lines, pageSwitch, loHiGraph;
    bool operator==(const MachineState&) const = default;
};

inline MachineState CaptureMachine() {
    return {GrA,
            GrX,
            GrY,
            GrSP,
            GrP,
            GrPC,
            SimCycles.load(),
            TimCycles.load(),
            Bytes(MEM, MEM + sizeof MEM),
            Bytes(ROM, ROM + sizeof ROM),
            Bytes(RAMLan, RAMLan + sizeof RAMLan),
            IOLanRead,
            IOLanWrite,
            IOLanWriteBis,
            IOLanPage,
            Graph_Text.load(),
            All_4Lines.load(),
            PageSwitch.load(),
            Lo_HiGraph.load()};
}

// Fills every saved machine value from seed: two seeds give states that differ everywhere.
inline void SetMachine(int seed) {
    GrA = static_cast<uint8_t>(seed + 1);
    GrX = static_cast<uint8_t>(seed + 2);
    GrY = static_cast<uint8_t>(seed + 3);
    GrSP = static_cast<uint8_t>(seed + 4);
    GrP = static_cast<uint8_t>(seed + 5);
    GrPC = static_cast<uint16_t>(0xC0DE + seed);
    SimCycles.store(0x123456789ll + seed);   // above 2^32
    TimCycles.store(-0x2000000001ll - seed); // negative
    for (size_t i = 0; i < sizeof MEM; i++)
        MEM[i] = static_cast<uint8_t>(i * 3 + seed);
    for (size_t i = 0; i < sizeof ROM; i++)
        ROM[i] = static_cast<uint8_t>(i * 5 + seed);
    for (size_t i = 0; i < sizeof RAMLan; i++)
        RAMLan[i] = static_cast<uint8_t>(i * 11 + seed);
    IOLanRead = seed & 1;
    IOLanWrite = (seed >> 1) & 1;
    IOLanWriteBis = (seed >> 2) & 1;
    IOLanPage = (seed >> 3) & 1;
    Graph_Text.store(seed & 1);
    All_4Lines.store((seed >> 1) & 1);
    PageSwitch.store((seed >> 2) & 1);
    Lo_HiGraph.store((seed >> 3) & 1);
}

struct DriveState {
    int32_t number;
    std::vector<uint8_t> phase;
    int32_t halfTrack, lastPhase;
    uint8_t motorOn, protect, writeMode, latch;
    int32_t position, imageKind, trackCount, trackLength;
    Bytes nibbles;
    int32_t skewRow, playlistSize;
    std::vector<std::string> playlist;
    int32_t playlistIndex;
    uint8_t modified;
    bool operator==(const DriveState&) const = default;
};

inline DriveState CaptureDrive(const SDrive& d) {
    Bytes nibbles;
    if (d.Nibbles)
        nibbles.assign(d.Nibbles.get(),
                       d.Nibbles.get() + static_cast<size_t>(d.TrackCount) * d.TrackLength);
    return {d.Number,
            {d.Phase, d.Phase + 4},
            d.HalfTrack.load(),
            d.LastPhase,
            d.MotorOn.load(),
            d.Protect,
            d.WriteMode,
            d.Latch,
            d.Position,
            d.ImageKind,
            d.TrackCount,
            d.TrackLength,
            nibbles,
            d.SkewRow,
            d.PlaylistSize,
            d.Playlist,
            d.PlaylistIndex,
            d.Modified};
}

inline bool DriveEmpty(const SDrive& d) {
    return !d.Nibbles && d.Playlist.empty() && d.PlaylistSize == 0 && d.PlaylistIndex == 0;
}

// Fresh drives, without the write-back of their images.
inline void ResetDrives() {
    InitDisk();
    SelDrive = 0;
    pdDrive = &Drive1;
}

// Runs f with the standard output captured and returns what it printed.
template <typename F> std::string Captured(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace session_test
