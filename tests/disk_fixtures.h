// Disk images built by the tests, and a machine whose drives are in their start state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/woz_image.h"
#include "core/platform/trace.h"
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

// A WOZ 2 file of a DSK image file, made by loading it into a drive of m (left empty after).
inline std::vector<uint8_t> WozOfDsk(Machine& m, const std::string& dsk) {
    InitDisk(m);
    platform::SetTraceSink([](const char*) {});
    int read = m.disk.Drive1.ReadImage(m, dsk);
    platform::SetTraceSink(nullptr);
    EXPECT_EQ(read, 0) << dsk;
    std::vector<uint8_t> woz = WozOfDrive(m.disk.Drive1);
    m.disk.Drive1.Init(1);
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
    void SetUp() override { InitDisk(m); }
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
        IORdDisk(m, 0xE9);
        IORdDisk(m, 0xEF);
        for (int i = 0; i < count; i++) {
            IOWrDisk(m, 0xED, static_cast<uint8_t>(0xC0 + i));
            IORdDisk(m, 0xEC);
            m.clock.SimCycles += 32;
        }
        IORdDisk(m, 0xEE);
    }
    int Close(SDrive& drive, const std::string& path) {
        return Traced([&] { return drive.CloseImage(m, &path); });
    }
    TempDir dir;
    std::string trace;
};
