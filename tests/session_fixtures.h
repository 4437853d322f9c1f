// Machine and drive states for the frozen-session tests: set up, captured and compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/language_card.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/session/session_chunks.h"
#include "core/video/graphic.h"
#include "disk_controller.h"
#include "test_support.h"

namespace session_test {

using Bytes = std::vector<uint8_t>;

// The Disk II's state with both drives empty: the selected drive, two drive records of 26 bytes
// and two records of what the drives saw of their files (26 bytes each).
constexpr size_t kEmptyDiskIIState = 1 + 2 * 26 + 2 * 26;
// The language card's state: its 16 KiB and its switch word.
constexpr size_t kLanguageCardState = 16384 + 4;
// The cards chunk of the default layout: its head, 4 bytes of lines and count, the language
// card's record (20 bytes and its state), the Mockingboard's (19 and its state: two chips of 70
// bytes, a cycle of 8), the Disk II's (14 and its state) and the CRC.
constexpr size_t kDefaultCardsChunk =
    6 + 4 + 20 + kLanguageCardState + 19 + 2 * 70 + 8 + 14 + kEmptyDiskIIState + 4;
// The same chunk as the builds before the cards' states were their own wrote it: the language
// card's and the Disk II's records without a state; and their file records chunk (its head, two
// records of 26 bytes, the CRC).
constexpr size_t kEarlierCardsChunk = kDefaultCardsChunk - kLanguageCardState - kEmptyDiskIIState;
constexpr size_t kFileRecordsChunk = 6 + 2 * 26 + 4;
// The header chunk without its text, the machine chunk and the end mark.
constexpr size_t kHeaderAndMachine = 6 + 1 + 1 + 4 + 4 + 6 + 81947 + 4 + 2;

inline uint32_t Get32(const Bytes& file, size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
}

inline void Put32(Bytes& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where each chunk of the session begins, and last where its end mark does.
inline std::vector<size_t> ChunkStarts(const Bytes& file) {
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 2 <= file.size() && !(file[at] == 0 && file[at + 1] == 0xFF)) {
        starts.push_back(at);
        at += 6 + Get32(file, at + 2);
    }
    starts.push_back(at);
    return starts;
}

// The language card's state as the builds before it was the card's wrote it: in the machine
// chunk (version $11), before its video word; the card's record in the cards chunk with a state of
// version 0 and no bytes, under the name "language card" (as long as its name now). The chunks'
// CRCs are computed again.
inline Bytes WithLanguageCardInTheMachineChunk(const Bytes& file) {
    std::vector<size_t> starts = ChunkStarts(file);
    const size_t machine = starts[1], cards = starts[starts.size() - 2];
    const std::string name = "language-card", earlierName = "language card";
    auto found = std::search(file.begin() + static_cast<std::ptrdiff_t>(cards),
                             file.begin() + static_cast<std::ptrdiff_t>(starts.back()),
                             name.begin(), name.end() + 1);
    const size_t record = static_cast<size_t>(found - file.begin()) - 1; // its slot
    EXPECT_EQ(file[record], 0);
    const size_t versionAt = record + 1 + name.size() + 1, stateAt = versionAt + 5;
    EXPECT_EQ(Get32(file, versionAt + 1), kLanguageCardState);
    Bytes state(file.begin() + static_cast<std::ptrdiff_t>(stateAt),
                file.begin() + static_cast<std::ptrdiff_t>(stateAt + kLanguageCardState));
    Bytes out = file;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(stateAt),
              out.begin() + static_cast<std::ptrdiff_t>(stateAt + kLanguageCardState));
    std::copy(earlierName.begin(), earlierName.end(),
              out.begin() + static_cast<std::ptrdiff_t>(record + 1));
    out[versionAt] = 0;
    Put32(out, versionAt + 1, 0);
    Put32(out, cards + 2, Get32(out, cards + 2) - kLanguageCardState);
    const size_t videoWord = starts[2] - 4 - 4; // before the CRC
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(videoWord), state.begin(), state.end());
    out[machine + 1] = 0x11;
    Put32(out, machine + 2, Get32(out, machine + 2) + kLanguageCardState);
    SealChunks(out);
    return out;
}

// The session as the builds before the Disk II's state was the card's wrote it: that state in a
// disk chunk (kind 2, version 1: slot 6, the selected drive, both drive records) and a file
// records chunk (kind 3, version 0: what each drive saw of its file) before the cards chunk,
// where the Disk II of slot 6 had a state of version 0 and no bytes. The card's state holds the
// same fields in the same order (see SessionTest.FileIsLaidOutFieldByField). Those builds kept the
// language card's state in the machine chunk too (WithLanguageCardInTheMachineChunk).
inline Bytes WithDiskChunks(const Bytes& file) {
    std::vector<size_t> starts = ChunkStarts(file);
    const size_t cards = starts[starts.size() - 2], end = starts.back();
    // Those builds named the card "Disk II" (as long as its name now).
    const std::string name = "disk-ii", earlierName = "Disk II";
    auto found =
        std::search(file.begin() + static_cast<std::ptrdiff_t>(cards),
                    file.begin() + static_cast<std::ptrdiff_t>(end), name.begin(), name.end() + 1);
    const size_t record = static_cast<size_t>(found - file.begin()) - 1; // its slot
    EXPECT_EQ(file[record], 6);
    const size_t stateAt = record + 1 + name.size() + 1 + 1 + 4;
    const size_t stateEnd = stateAt + Get32(file, stateAt - 4);
    const size_t filesAt = stateEnd - 2 * 26;
    auto chunk = [](uint8_t kind, uint8_t version, Bytes body) {
        Bytes out = {kind, version, 0, 0, 0, 0};
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), 4, 0); // the CRC
        Put32(out, 2, static_cast<uint32_t>(out.size() - 6));
        return out;
    };
    auto bytes = [&file](size_t from, size_t to) {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(from),
                     file.begin() + static_cast<std::ptrdiff_t>(to));
    };
    Bytes disks = {6};
    Bytes drives = bytes(stateAt, filesAt);
    disks.insert(disks.end(), drives.begin(), drives.end());
    Bytes cardsBody = bytes(cards + 6, stateAt - 5);
    std::copy(earlierName.begin(), earlierName.end(), cardsBody.end() - 1 - name.size());
    cardsBody.insert(cardsBody.end(), {0, 0, 0, 0, 0}); // version 0, no bytes
    Bytes rest = bytes(stateEnd, end - 4);
    cardsBody.insert(cardsBody.end(), rest.begin(), rest.end());
    Bytes earlier = bytes(0, cards);
    for (const Bytes& c : {chunk(2, 1, disks), chunk(3, 0, bytes(filesAt, stateEnd)),
                           chunk(file[cards], file[cards + 1], cardsBody)})
        earlier.insert(earlier.end(), c.begin(), c.end());
    Bytes tail = bytes(end, file.size());
    earlier.insert(earlier.end(), tail.begin(), tail.end());
    return WithLanguageCardInTheMachineChunk(earlier);
}

// The session as the build before the chunks' CRCs wrote it: format version $101 in the header,
// no CRC after each chunk's body.
inline Bytes InEarlierFormat(const Bytes& file) {
    std::vector<size_t> starts = ChunkStarts(file);
    Bytes earlier;
    for (size_t i = 0; i + 1 < starts.size(); i++) {
        Bytes chunk(file.begin() + starts[i], file.begin() + starts[i + 1] - 4);
        Put32(chunk, 2, Get32(chunk, 2) - 4);
        if (chunk[0] == 0 && chunk[1] == 0) Put32(chunk, chunk.size() - 4, 0x101);
        earlier.insert(earlier.end(), chunk.begin(), chunk.end());
    }
    earlier.insert(earlier.end(), file.begin() + starts.back(), file.end());
    return earlier;
}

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
inline void PutList(Machine& m, SDrive& drive, const std::vector<std::string>& paths, int index) {
    drive.Playlist = paths;
    drive.PlaylistSize = static_cast<int32_t>(paths.size());
    drive.PlaylistIndex = index;
    ASSERT_EQ(drive.ReadImage(m, paths[index]), 0);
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

inline MachineState CaptureMachine(const Machine& m) {
    return {m.cpu.A,
            m.cpu.X,
            m.cpu.Y,
            m.cpu.SP,
            m.cpu.P,
            m.cpu.PC,
            m.clock.EmulatedCycles.load(),
            m.clock.PacedCycles.load(),
            Bytes(m.memory.ram, m.memory.ram + sizeof m.memory.ram),
            Bytes(m.memory.rom, m.memory.rom + sizeof m.memory.rom),
            Bytes(LanguageCard(m).ram, LanguageCard(m).ram + sizeof LanguageCard(m).ram),
            LanguageCard(m).readRam,
            LanguageCard(m).writeEnabled,
            LanguageCard(m).preWrite,
            LanguageCard(m).bankOne,
            m.video.Graph_Text.load(),
            m.video.All_4Lines.load(),
            m.video.PageSwitch.load(),
            m.video.Lo_HiGraph.load()};
}

// Fills every saved machine value from seed: two seeds give states that differ everywhere.
inline void SetMachine(Machine& m, int seed) {
    m.cpu.A = static_cast<uint8_t>(seed + 1);
    m.cpu.X = static_cast<uint8_t>(seed + 2);
    m.cpu.Y = static_cast<uint8_t>(seed + 3);
    m.cpu.SP = static_cast<uint8_t>(seed + 4);
    m.cpu.P = static_cast<uint8_t>(seed + 5);
    m.cpu.PC = static_cast<uint16_t>(0xC0DE + seed);
    m.clock.EmulatedCycles.store(0x123456789ll + seed); // above 2^32
    m.clock.PacedCycles.store(-0x2000000001ll - seed);  // negative
    for (size_t i = 0; i < sizeof m.memory.ram; i++)
        m.memory.ram[i] = static_cast<uint8_t>(i * 3 + seed);
    for (size_t i = 0; i < sizeof m.memory.rom; i++)
        m.memory.rom[i] = static_cast<uint8_t>(i * 5 + seed);
    for (size_t i = 0; i < sizeof LanguageCard(m).ram; i++)
        LanguageCard(m).ram[i] = static_cast<uint8_t>(i * 11 + seed);
    LanguageCard(m).readRam = seed & 1;
    LanguageCard(m).writeEnabled = (seed >> 1) & 1;
    LanguageCard(m).preWrite = (seed >> 2) & 1;
    LanguageCard(m).bankOne = (seed >> 3) & 1;
    MapLanguageCard(m);
    m.video.Graph_Text.store(seed & 1);
    m.video.All_4Lines.store((seed >> 1) & 1);
    m.video.PageSwitch.store((seed >> 2) & 1);
    m.video.Lo_HiGraph.store((seed >> 3) & 1);
}

struct DriveState {
    int32_t number;
    std::vector<uint8_t> phase;
    int32_t headQuarter, lastPhase;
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
    Bytes nibbles = d.ImageNibbles();
    return {d.Number,
            {d.Phase, d.Phase + 4},
            d.HeadQuarter(),
            d.LastPhase,
            d.MotorOn.load(),
            d.Protect,
            d.WriteMode,
            d.Latch,
            d.NibblePosition(),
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
    return !d.HasDisk() && d.Playlist.empty() && d.PlaylistSize == 0 && d.PlaylistIndex == 0;
}

// Fresh drives, without the write-back of their images.
inline void ResetDrives(Machine& m) {
    InitDisk(Disk6(m));
    Disk6(m).selectedNumber = 0;
    Disk6(m).selected = &Disk6(m).Drive1;
}

// Runs f with the standard output captured and returns what it printed.
template <typename F> std::string Captured(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace session_test
