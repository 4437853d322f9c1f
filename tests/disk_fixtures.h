// Disk images built by the tests, and a machine whose drives are in their start state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/woz_image.h"
#include "core/platform/trace.h"
#include "disk_controller.h"
#include "test_support.h"

// A WOZ 2 file of the disk in the drive: its bit streams as they are, each whole track also seen
// a quarter track either side.
inline std::vector<uint8_t> WozOfDrive(const SDrive& drive, const std::string& meta = "",
                                       bool writeProtected = false) {
    WozDescription description;
    description.map = WholeTrackMap(static_cast<int>(drive.TrackBits.size()));
    description.meta = meta;
    description.writeProtected = writeProtected;
    return BuildWoz(description, drive.Bits.data(), drive.TrackBits, drive.TrackStride);
}

namespace woz_fixture {
inline void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Chunk(std::vector<uint8_t>& f, size_t at, const char* id, uint32_t size) {
    std::copy(id, id + 4, f.begin() + static_cast<ptrdiff_t>(at));
    Put32(f, at + 4, size);
}
// The 12-byte header, INFO (version `info`, a 5.25-inch disk) and TMAP of a WOZ file.
inline std::vector<uint8_t> Start(char version, uint8_t info, size_t size,
                                  const std::array<uint8_t, WozQuarterTracks>& map) {
    std::vector<uint8_t> f(size, 0);
    const uint8_t header[8] = {'W',  'O',  'Z',  static_cast<uint8_t>(version),
                               0xFF, 0x0A, 0x0D, 0x0A};
    std::copy(header, header + 8, f.begin());
    Chunk(f, 12, "INFO", 60);
    f[20] = info;
    f[21] = 1;
    std::fill(f.begin() + 25, f.begin() + 57, ' ');
    if (info >= 2) f[20 + 37] = 1, f[20 + 39] = 32;
    Chunk(f, 80, "TMAP", WozQuarterTracks);
    std::copy(map.begin(), map.end(), f.begin() + 88);
    return f;
}
} // namespace woz_fixture

// A WOZ 1 file of the disk in the drive: fixed records of 6656 bytes, the bits in the first 6646.
inline std::vector<uint8_t> Woz1OfDrive(const SDrive& drive) {
    size_t tracks = drive.TrackBits.size();
    std::vector<uint8_t> f =
        woz_fixture::Start('1', 1, 256 + 6656 * tracks, WholeTrackMap(static_cast<int>(tracks)));
    woz_fixture::Chunk(f, 248, "TRKS", static_cast<uint32_t>(6656 * tracks));
    for (size_t t = 0; t < tracks; t++) {
        size_t record = 256 + 6656 * t, bytes = (drive.TrackBits[t] + 7) / 8;
        std::copy_n(drive.Bits.begin() + static_cast<ptrdiff_t>(t * drive.TrackStride), bytes,
                    f.begin() + static_cast<ptrdiff_t>(record));
        f[record + 6646] = static_cast<uint8_t>(bytes),
                   f[record + 6647] = static_cast<uint8_t>(bytes >> 8);
        f[record + 6648] = static_cast<uint8_t>(drive.TrackBits[t]);
        f[record + 6649] = static_cast<uint8_t>(drive.TrackBits[t] >> 8);
        f[record + 6650] = f[record + 6651] = 0xFF;
    }
    SetWozCrc(f);
    return f;
}

// A WOZ 2.1 file whose tracks are all flux: each 1 of the drive's bit streams is a flux change,
// 32 ticks of 125 ns a bit cell (no bit-stream track in TMAP). The turn starts at the first
// change: a track read back from it is the drive's turned by the zeros that end the track.
inline std::vector<uint8_t> FluxWozOfDrive(const SDrive& drive) {
    size_t tracks = drive.TrackBits.size();
    std::vector<std::vector<uint8_t>> flux(tracks);
    for (size_t t = 0; t < tracks; t++) {
        // The time after the last change of the turn runs on into the first interval.
        const uint8_t* bits = drive.Bits.data() + t * drive.TrackStride;
        uint32_t ticks = 0;
        for (int32_t bit = drive.TrackBits[t] - 1; bit >= 0 && !BitAt(bits, bit); bit--)
            ticks += 32;
        for (int32_t bit = 0; bit < drive.TrackBits[t]; bit++) {
            ticks += 32;
            if (!BitAt(drive.Bits.data() + t * drive.TrackStride, bit)) continue;
            for (; ticks >= 255; ticks -= 255)
                flux[t].push_back(255);
            flux[t].push_back(static_cast<uint8_t>(ticks));
            ticks = 0;
        }
    }
    std::array<uint8_t, WozQuarterTracks> none;
    none.fill(WozNoTrack);
    // Blocks 0-2: header, INFO, TMAP and TRKS's list; then the tracks, inside TRKS; then the
    // FLUX chunk, at a block of its own.
    size_t block = 3;
    std::vector<size_t> starts;
    for (const auto& track : flux) {
        starts.push_back(block);
        block += (track.size() + 511) / 512;
    }
    std::vector<uint8_t> f = woz_fixture::Start('2', 3, block * 512 + 8 + WozQuarterTracks, none);
    woz_fixture::Chunk(f, 248, "TRKS", static_cast<uint32_t>(block * 512 - 256));
    woz_fixture::Chunk(f, block * 512, "FLUX", WozQuarterTracks);
    std::array<uint8_t, WozQuarterTracks> map = WholeTrackMap(static_cast<int>(tracks));
    std::copy(map.begin(), map.end(), f.begin() + static_cast<ptrdiff_t>(block * 512 + 8));
    f[20 + 46] = static_cast<uint8_t>(block), f[20 + 47] = static_cast<uint8_t>(block >> 8);
    for (size_t t = 0; t < tracks; t++) {
        size_t entry = 256 + 8 * t, blocks = (flux[t].size() + 511) / 512;
        f[entry] = static_cast<uint8_t>(starts[t]),
        f[entry + 1] = static_cast<uint8_t>(starts[t] >> 8);
        f[entry + 2] = static_cast<uint8_t>(blocks);
        woz_fixture::Put32(f, entry + 4, static_cast<uint32_t>(flux[t].size()));
        std::copy(flux[t].begin(), flux[t].end(),
                  f.begin() + static_cast<ptrdiff_t>(starts[t] * 512));
    }
    SetWozCrc(f);
    return f;
}

// A WOZ 2 file of a DSK image file (of flux timings with `flux`), made by loading it into a drive
// of m (left empty after).
inline std::vector<uint8_t> WozOfDsk(Machine& m, const std::string& dsk, bool flux = false) {
    InitDisk(Disk6(m));
    platform::SetTraceSink([](const char*) {});
    int read = Disk6(m).Drive1.ReadImage(m, dsk);
    platform::SetTraceSink(nullptr);
    EXPECT_EQ(read, 0) << dsk;
    std::vector<uint8_t> woz = flux ? FluxWozOfDrive(Disk6(m).Drive1) : WozOfDrive(Disk6(m).Drive1);
    Disk6(m).Drive1.Init(1);
    return woz;
}

// A DSK image of `tracks` tracks whose bytes differ from sector to sector and image to image.
inline std::vector<uint8_t> PatternDsk(int tracks, uint32_t seed) {
    std::vector<uint8_t> bytes(static_cast<size_t>(tracks) * DskTrackBytes);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

// A NIB image whose tracks are filled with a nibble pattern of their own (bit 7 set, as a
// nibble read off a disk has it).
inline std::vector<uint8_t> PatternNib(uint32_t seed) {
    std::vector<uint8_t> bytes(NibImageBytes);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(0x80 | (i * 7 + seed));
    return bytes;
}

// A 2MG file of this data (format 0 DOS order, 1 ProDOS order, 2 nibbles), with a comment after
// it, locked (write-protected) when asked.
inline std::vector<uint8_t> TwoMgOf(uint32_t format, const std::vector<uint8_t>& data,
                                    const std::string& comment = "", bool locked = false) {
    std::vector<uint8_t> file(64 + data.size() + comment.size(), 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    const char head[] = "2IMGTest";
    std::copy(head, head + 8, file.begin());
    file[8] = 64;
    file[10] = 1;
    put32(12, format);
    put32(16, locked ? 0x80000000u : 0);
    put32(20, format == 1 ? static_cast<uint32_t>(data.size() / 512) : 0);
    put32(24, 64);
    put32(28, static_cast<uint32_t>(data.size()));
    put32(32, comment.empty() ? 0 : static_cast<uint32_t>(64 + data.size()));
    put32(36, static_cast<uint32_t>(comment.size()));
    std::copy(data.begin(), data.end(), file.begin() + 64);
    std::copy(comment.begin(), comment.end(), file.begin() + 64 + data.size());
    return file;
}

// A fresh machine with the controller in slot 6 and both drives in their start state (DOS
// order, Turbodisk on); its images are dropped with it, never written back.
class DiskTest : public MachineTest {
  protected:
    void SetUp() override { InitDisk(Disk6(m)); }
    // A file of these bytes in the temporary directory.
    std::string Make(const std::vector<uint8_t>& bytes, const std::string& name = "image.dsk") {
        std::string path = dir.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // Runs work with standard output captured into `trace`.
    template <typename F> auto Traced(F work) {
        testing::internal::CaptureStdout();
        auto result = work();
        trace = testing::internal::GetCapturedStdout();
        return result;
    }
    int Load(SDrive& drive, const std::string& path) {
        return Traced([&] { return drive.ReadImage(m, path); });
    }
    // Nibbles $C0, $C1... written from the head's place of the selected drive, one every 32
    // cycles (a nibble's time at 4 cycles a bit), the motor on; read mode after.
    void WriteNibbles(int count) {
        IORdDisk(m, Disk6(m), 0xE9);
        IORdDisk(m, Disk6(m), 0xEF);
        for (int i = 0; i < count; i++) {
            IOWrDisk(m, Disk6(m), 0xED, static_cast<uint8_t>(0xC0 + i));
            IORdDisk(m, Disk6(m), 0xEC);
            m.clock.EmulatedCycles += 32;
        }
        IORdDisk(m, Disk6(m), 0xEE);
    }
    int Close(SDrive& drive, const std::string& path) {
        return Traced([&] { return drive.CloseImage(m, &path); });
    }
    TempDir dir;
    std::string trace;
};
