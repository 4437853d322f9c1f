// WOZ images: tracks into the drive's bit streams and back, the quarter-track map, the head
// between tracks of different lengths, write-back, and the refusals of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/woz_image.h"
#include "core/machine/bus.h"
#include "core/platform/crc32.h"
#include "core/session/session.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

class DiskWozTest : public DiskTest {
  protected:
    // A WOZ file of a 35-track pattern disk, as the DSK loader builds its tracks.
    std::vector<uint8_t> PatternWoz(const std::string& meta = "", bool writeProtected = false) {
        std::string dsk = Make(PatternDsk(35, 7), "pattern.dsk");
        EXPECT_EQ(Load(Disk6(m).Drive2, dsk), 0);
        std::vector<uint8_t> woz = WozOfDrive(Disk6(m).Drive2, meta, writeProtected);
        dskBits = Disk6(m).Drive2.Bits;
        dskTrackBits = Disk6(m).Drive2.TrackBits;
        Disk6(m).Drive2.Init(2);
        return woz;
    }
    std::vector<uint8_t> dskBits;
    std::vector<int32_t> dskTrackBits;
};

uint32_t Le32(const std::vector<uint8_t>& file, size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
}

TEST_F(DiskWozTest, TracksLoadAsTheBitStreamsTheyWereMadeFrom) {
    std::string path = Make(PatternWoz("title\tPattern disk\nside\tA\n"), "pattern.woz");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    SDrive& d = Disk6(m).Drive1;
    EXPECT_EQ(d.ImageKind, WozImage);
    EXPECT_NE(trace.find("WOZ image recognised"), std::string::npos);
    EXPECT_EQ(d.Title, "Pattern disk");
    EXPECT_EQ(d.Protect, 0);
    ASSERT_EQ(d.TrackBits, dskTrackBits);
    for (size_t t = 0; t < dskTrackBits.size(); t++)
        for (int32_t bit = 0; bit < dskTrackBits[t]; bit++)
            ASSERT_EQ(BitAt(d.Bits.data() + t * d.TrackStride, bit),
                      BitAt(dskBits.data() + t * (dskBits.size() / 35), bit))
                << "track " << t << " bit " << bit;
    // The map (in quarter tracks): a whole track is also under the head a quarter track either
    // side; track 35 on is blank.
    EXPECT_EQ(d.StreamAt(0), 0);
    EXPECT_EQ(d.StreamAt(4), 1);
    EXPECT_EQ(d.StreamAt(5), 1);
    EXPECT_EQ(d.StreamAt(136), 34);
    EXPECT_EQ(d.StreamAt(140), -1);
    EXPECT_EQ(d.BitsAt(140), 0);
    EXPECT_EQ(d.StreamAt(2), -1) << "half track 0.5: not mapped";
}

// The same tracks as a WOZ 1 file (fixed records) and as a WOZ 2.1 file of flux timings load as
// the bit streams they were made from; a flux disk takes no writes (its timings are not rebuilt
// from bits).
TEST_F(DiskWozTest, Woz1AndFluxFilesLoadTheSameTracks) {
    ASSERT_EQ(Load(Disk6(m).Drive2, Make(PatternDsk(35, 8), "pattern.dsk")), 0);
    const SDrive& source = Disk6(m).Drive2;
    const std::pair<std::vector<uint8_t>, bool> files[] = {{Woz1OfDrive(source), false},
                                                           {FluxWozOfDrive(source), true}};
    for (const auto& [file, flux] : files) {
        SCOPED_TRACE(flux ? "flux" : "WOZ 1");
        ASSERT_EQ(Load(Disk6(m).Drive1, Make(file, "tracks.woz")), 0) << trace;
        const SDrive& d = Disk6(m).Drive1;
        ASSERT_EQ(d.TrackBits, source.TrackBits);
        for (size_t t = 0; t < d.TrackBits.size(); t++) {
            const uint8_t* from = source.Bits.data() + t * source.TrackStride;
            int32_t n = d.TrackBits[t], turn = 0;
            for (int32_t bit = n - 1; flux && !BitAt(from, bit); bit--)
                turn++;
            for (int32_t bit = 0; bit < n; bit++)
                ASSERT_EQ(BitAt(d.Bits.data() + t * d.TrackStride, (bit + turn) % n),
                          BitAt(from, bit))
                    << "track " << t << " bit " << bit;
        }
        EXPECT_EQ(d.StreamAt(8), 2);
        EXPECT_EQ(d.Protect, flux ? 1 : 0);
    }
}

TEST_F(DiskWozTest, WriteProtectFlagProtectsTheDisk) {
    std::string path = Make(PatternWoz("", true), "locked.woz");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 1);
    EXPECT_EQ(Disk6(m).Drive1.ReadOnly, 0) << "the file itself can be written";
}

// The head keeps its place of the turn between tracks of different lengths: a track of 50000
// bits and one of 40000 (made by hand: 0.8 of the turn is 4/5 of the bits).
TEST_F(DiskWozTest, HeadKeepsItsPlaceOfTheTurnBetweenTracksOfDifferentLengths) {
    WozDescription description;
    description.map = WholeTrackMap(2);
    std::vector<int32_t> lengths = {50000, 40000};
    int32_t stride = 50000 / 8;
    std::vector<uint8_t> bits(2 * stride, 0xFF);
    std::string path = Make(BuildWoz(description, bits.data(), lengths, stride), "two.woz");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    SDrive& d = Disk6(m).Drive1;
    EXPECT_EQ(d.TrackBits, lengths);
    d.BitPosition = 25001;
    // Phase 1 on then phase 0 off: half track 1 (on no stream), then phase 2: track 1.
    for (uint8_t sw : {0xE1, 0xE3, 0xE0, 0xE5, 0xE2})
        IORdDisk(m, Disk6(m), sw);
    EXPECT_EQ(d.HalfTrack.load(), 2);
    EXPECT_EQ(d.BitPosition, 20001) << "25001 x 40000 / 50000, rounded";
    for (uint8_t sw : {0xE3, 0xE4, 0xE1, 0xE2})
        IORdDisk(m, Disk6(m), sw);
    EXPECT_EQ(d.HalfTrack.load(), 0);
    EXPECT_EQ(d.BitPosition, 25001);
}

// A write goes into the bit stream and back into the file: the file stays a valid WOZ (its CRC
// and chunks), with its metadata, and reads back with the written bits.
TEST_F(DiskWozTest, WritesGoBackIntoTheFileWithItsCrc) {
    std::vector<uint8_t> original = PatternWoz("title\tKept\n");
    std::string path = Make(original, "write.woz");
    SDrive& d = Disk6(m).Drive1;
    ASSERT_EQ(Load(d, path), 0);
    d.BitPosition = 0; // ten nibbles from bit 0 of the track
    WriteNibbles(10);
    ASSERT_TRUE(d.Modified);
    std::vector<uint8_t> written = d.Bits;
    ASSERT_EQ(Close(d, path), 0) << trace;
    std::vector<uint8_t> after = ReadFileBytes(path);
    ASSERT_EQ(after.size(), original.size());
    WozLayout layout;
    ASSERT_EQ(ParseWoz(after.data(), after.size(), &layout), "");
    EXPECT_EQ(Le32(after, 8), Crc32(after.data() + 12, after.size() - 12));
    EXPECT_EQ(layout.title, "Kept");
    EXPECT_NE(after, original);
    ASSERT_EQ(Load(d, path), 0);
    EXPECT_EQ(d.Bits, written);
}

// Each damaged file names the chunk and the fault; nothing is loaded.
TEST_F(DiskWozTest, DamagedFilesAreRefusedWithTheirFault) {
    std::vector<uint8_t> good = PatternWoz();
    auto with = [&](auto change) {
        std::vector<uint8_t> file = good;
        change(file);
        SetWozCrc(file);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* problem;
    };
    const Case cases[] = {
        {"line ends converted", with([](auto& f) { f[5] = 0x0D; }),
         "header: its bytes $FF $0A $0D $0A are altered (a text transfer of the file?)"},
        {"a byte changed after the CRC",
         [&] {
             auto f = good;
             f[300] ^= 1;
             return f;
         }(),
         nullptr},
        {"INFO renamed", with([](auto& f) { f[12] = 'X'; }), "no INFO chunk"},
        {"3.5-inch disk", with([](auto& f) { f[21] = 2; }),
         "INFO chunk: disk type 2, not a 5.25-inch disk"},
        {"TMAP names a missing track", with([](auto& f) { f[88 + 8] = 60; }),
         "TMAP chunk: quarter track 8 names track 60, which TRKS does not hold"},
        {"track past the end", with([](auto& f) { f[256 + 8 * 34 + 2] = 200; }),
         "TRKS chunk: track 34 (blocks 445 to 644) runs past the end of the file"},
        {"bits beyond the blocks", with([](auto& f) { f[256 + 6] = 2; }),
         "TRKS chunk: track 0 has 180536 bits, more than its 13 blocks hold"},
        {"chunk size too large", with([](auto& f) { f[252] = 0xFF, f[253] = 0xFF, f[254] = 0x0F; }),
         "TRKS chunk at offset 248: its size (1048575 bytes) runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Make(c.file, "damaged.woz");
        std::string problem = ImageFileProblem(path);
        if (c.problem)
            EXPECT_EQ(problem, std::string("damaged WOZ image: ") + c.problem);
        else
            EXPECT_EQ(problem.rfind("damaged WOZ image: header: the CRC does not match", 0), 0u)
                << problem;
        EXPECT_EQ(Load(Disk6(m).Drive1, path), 1);
        EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    }
    EXPECT_EQ(ImageFileProblem(Make(with([](auto& f) { f.resize(100); }), "short.woz")),
              "damaged WOZ image: TMAP chunk at offset 80: its size (160 bytes) runs past the end "
              "of the file");
}

// A chunk shortened to `size` bytes of its data, the bytes freed becoming a chunk of a kind no
// reader knows (the file's length and its blocks stay put).
void ShortenChunk(std::vector<uint8_t>& file, size_t at, size_t size) {
    size_t end = at + 8 + Le32(file, at + 4), pad = at + 8 + size;
    ASSERT_GE(end - pad, 8u);
    auto put32 = [&](size_t where, size_t value) {
        for (int i = 0; i < 4; i++)
            file[where + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(at + 4, size);
    std::memcpy(file.data() + pad, "PADS", 4);
    put32(pad + 4, end - pad - 8);
}

// INFO is read by the fields its version has (1: 37 bytes, 2: 46, 3: 50; the WOZ reference's
// INFO table), whatever the 60 the chunk is padded to by the reference; the quarter-track map
// by its declared size, the quarter tracks past its end blank.
TEST_F(DiskWozTest, ChunksAreReadByTheirDeclaredSizes) {
    std::vector<uint8_t> good = PatternWoz();
    struct Case {
        uint8_t version;
        size_t infoSize;
        const char* problem; // null: loads
    };
    const Case cases[] = {
        {2, 60, nullptr},
        {2, 46, nullptr},
        {1, 37, nullptr},
        {3, 50, nullptr},
        {1, 36, "INFO chunk: 36 bytes, fewer than the 37 of version 1"},
        {2, 45, "INFO chunk: 45 bytes, fewer than the 46 of version 2"},
        {3, 46, "INFO chunk: 46 bytes, fewer than the 50 of version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("INFO version " + std::to_string(c.version) + ", " +
                     std::to_string(c.infoSize) + " bytes");
        std::vector<uint8_t> file = good;
        file[20] = c.version;
        if (c.infoSize < 60) ShortenChunk(file, 12, c.infoSize);
        SetWozCrc(file);
        std::string path = Make(file, "info.woz");
        EXPECT_EQ(ImageFileProblem(path),
                  c.problem ? std::string("damaged WOZ image: ") + c.problem : std::string());
        EXPECT_EQ(Load(Disk6(m).Drive1, path), c.problem ? 1 : 0) << trace;
        if (!c.problem) { EXPECT_EQ(Disk6(m).Drive1.StreamAt(136), 34); }
    }
    std::vector<uint8_t> file = good;
    ShortenChunk(file, 80, 133); // quarter tracks 0-132: tracks 0-33
    SetWozCrc(file);
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(file, "map.woz")), 0) << trace;
    EXPECT_EQ(Disk6(m).Drive1.StreamAt(132), 33);
    EXPECT_EQ(Disk6(m).Drive1.StreamAt(133), -1);
}

// Tracks laid 3/4 track apart (on quarter tracks 0, 3, 6, ...): the head, stepped a quarter
// track at a time (the next magnet on, then the one before off: two on hold it between them),
// reads at each quarter track the track the map puts there, and nothing of them elsewhere.
TEST_F(DiskWozTest, TracksThreeQuartersApartReadWhereTheMapPutsThem) {
    // Each track: groups of four sync bytes (the $FFs before a $D5 are written as 10-bit ones,
    // which bring the reads into frame), $D5 and the track's own mark.
    constexpr int Tracks = 8, Length = 60;
    constexpr uint8_t Mark[Tracks] = {0x92, 0x94, 0x96, 0x9A, 0x9C, 0x9E, 0xA4, 0xA6};
    auto IsMark = [&](uint8_t value) { return std::count(Mark, Mark + Tracks, value) > 0; };
    std::vector<uint8_t> nibbles(Tracks * Length, 0xFF);
    for (int t = 0; t < Tracks; t++)
        for (int i = 5; i < Length; i += 6) {
            nibbles[t * Length + i - 1] = 0xD5;
            nibbles[t * Length + i] = Mark[t];
        }
    SDrive& source = Disk6(m).Drive2;
    ASSERT_TRUE(SetNibbleTracks(source, nibbles.data(), Tracks, Length, true));
    WozDescription description;
    description.map.fill(WozNoTrack);
    for (int t = 0; t < Tracks; t++)
        description.map[3 * t] = static_cast<uint8_t>(t);
    std::string path =
        Make(BuildWoz(description, source.Bits.data(), source.TrackBits, source.TrackStride),
             "three-quarters.woz");
    source.Init(2);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    auto touch = [&](int n) { return ReadBus(m, static_cast<uint16_t>(0xC0E0 + n)); };
    touch(0xA); // drive 1
    touch(0x9); // motor on
    touch(1);   // phase 0 on: the head on quarter track 0
    for (int q = 0; q <= 3 * (Tracks - 1); q++) {
        SCOPED_TRACE("quarter track " + std::to_string(q));
        ASSERT_EQ(Disk6(m).Drive1.HeadQuarter(), q);
        std::set<uint8_t> marks; // read in two turns, after the head settled
        uint8_t last = 0;
        for (int c = 0; c < 2 * Length * 40; c++, m.clock.EmulatedCycles += 1) {
            uint8_t latch = touch(0xC);
            if (c > 200 && latch != last && IsMark(latch)) marks.insert(latch);
            last = latch;
        }
        if (q % 3 == 0)
            EXPECT_EQ(marks, std::set<uint8_t>{Mark[q / 3]});
        else
            EXPECT_EQ(Disk6(m).Drive1.StreamAt(q), -1);
        // The next quarter track: the next magnet on, or the one behind off.
        int phase = q / 2;
        touch(q % 2 == 0 ? 2 * ((phase + 1) & 3) + 1 : 2 * (phase & 3));
    }
}

// The disk's bit timing from INFO (in 125 ns units, 32 the standard 4 us bit cell of 4 cycles):
// a track of $FF bytes brings a nibble every 8 cells, every `timing` cycles.
TEST_F(DiskWozTest, BitCellsPassAtTheImagesBitTiming) {
    SDrive& source = Disk6(m).Drive2;
    std::vector<uint8_t> ones(512, 0xFF);
    ASSERT_TRUE(SetNibbleTracks(source, ones.data(), 1, 512, false));
    WozDescription description;
    description.map.fill(WozNoTrack);
    description.map[0] = 0;
    std::vector<uint8_t> good =
        BuildWoz(description, source.Bits.data(), source.TrackBits, source.TrackStride);
    source.Init(2);
    for (uint8_t timing : {32, 28, 30, 36}) {
        SCOPED_TRACE("bit timing " + std::to_string(timing));
        std::vector<uint8_t> file = good;
        file[12 + 8 + 39] = timing;
        SetWozCrc(file);
        ASSERT_EQ(Load(Disk6(m).Drive1, Make(file, "timing.woz")), 0) << trace;
        auto touch = [&](int n) { return ReadBus(m, static_cast<uint16_t>(0xC0E0 + n)); };
        touch(0xA);
        touch(0x9);
        std::set<int64_t> gaps;
        int64_t start = -1;
        bool valid = false;
        for (int64_t c = 0; c < 4000; c++, m.clock.EmulatedCycles += 1) {
            bool now = touch(0xC) & 0x80;
            if (now && !valid) {
                if (start >= 0 && c > 200) gaps.insert(c - start);
                start = c;
            }
            valid = now;
        }
        EXPECT_EQ(gaps, std::set<int64_t>{timing});
        touch(0x8);
    }
}

// A frozen session keeps no WOZ tracks: the restore loads the image again from its file, and a
// file changed since the freeze comes back write-protected.
TEST_F(DiskWozTest, RestoredSessionLoadsTheImageAgain) {
    std::string path = Make(PatternWoz("title\tFrozen\n"), "frozen.woz");
    Traced([&] {
        Disk6(m).Drive1.LoadPlaylist(m, {path});
        return 0;
    });
    ASSERT_TRUE(Disk6(m).Drive1.HasDisk());
    Disk6(m).Drive1.HalfTrack = 6;
    std::string session = dir.File("state.frz");
    ASSERT_EQ(Traced([&] { return FreezeSession(m, session); }), 0);
    Disk6(m).Drive1.Init(1); // its lock on the file goes
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "file changed" : "file as frozen");
        if (changed) {
            std::vector<uint8_t> other = ReadFileBytes(path);
            other[300] ^= 1;
            SetWozCrc(other);
            WriteFileBytes(path, other);
        }
        auto restored = std::make_unique<Machine>();
        InitDisk(Disk6(*restored));
        std::vector<std::string> alerts =
            RecordAlerts([&] { Traced([&] { return RestoreSession(*restored, session); }); });
        const SDrive& d = Disk6(*restored).Drive1;
        EXPECT_TRUE(d.HasDisk());
        EXPECT_EQ(d.ImageKind, WozImage);
        EXPECT_EQ(d.Title, "Frozen");
        EXPECT_EQ(d.HalfTrack.load(), 6);
        EXPECT_EQ(d.Protect, changed ? 1 : 0);
        EXPECT_EQ(alerts.size(), changed ? 1u : 0u);
        Disk6(*restored).Drive1.Init(1);
    }
}

// A blank place of the disk (no track in the map) reads as the read amplifier's noise.
TEST_F(DiskWozTest, BlankQuarterTracksReadNoise) {
    WozDescription description;
    description.map.fill(WozNoTrack);
    description.map[0] = 0;
    std::vector<int32_t> lengths = {800};
    std::vector<uint8_t> bits(100, 0xFF);
    std::string path = Make(BuildWoz(description, bits.data(), lengths, 100), "blank.woz");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0) << trace;
    EXPECT_EQ(Disk6(m).Drive1.BitsAt(0), 800);
    EXPECT_EQ(Disk6(m).Drive1.BitsAt(4), 0);
}

} // namespace
