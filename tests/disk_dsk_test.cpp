/*
 * Checks the nibble coders for 16-sector disks and the path of an image from file to drive and
 * back. The first tests run the 4-and-4 and 6-and-2 coders on plain buffers; later ones load a
 * made-up image, and several close the drive so that its tracks are decoded into the file again.
 * To damage a track, a test takes a copy with ImageNibbles, edits it, puts it back with
 * SetImageNibbles and sets Modified before Close. The decoder's complaints are then read from the
 * trace, and the sector data from the rewritten file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/nibble_encoding.h"
#include "core/platform/files.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

class DskImageTest : public DiskTest {
  protected:
    // Loads a file and writes the drive's image back to it at once, as a close after a change.
    std::string RoundTrip(const std::string& path) {
        EXPECT_EQ(Load(Disk6(m).Drive1, path), 0);
        Disk6(m).Drive1.Modified = 1;
        EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
        // The trace now holds only the lines of the close, not those of the load, so a caller can
        // compare it whole.
        return trace;
    }
    // The nibbles track t of drive 1 reads back as (valid until the next call).
    const uint8_t* Track(int t) {
        image = Disk6(m).Drive1.ImageNibbles();
        return image.data() + t * DskTrackLength;
    }
    // Shared by Track and by the tests that edit nibbles. A new assignment can leave a pointer
    // from Track, or one taken from data(), dangling.
    std::vector<uint8_t> image;
};

TEST_F(DskImageTest, FourAndFour) {
    for (int v = 0; v < 256; v++) {
        uint8_t out[2];
        Encode44(static_cast<uint8_t>(v), out);
        // The bits of 0xAA are set in both halves, which leaves four data bits in each: odd bits
        // in the first, even bits in the second. Track 17 (0x11) becomes AA BB.
        EXPECT_EQ(out[0] & 0xAA, 0xAA);
        EXPECT_EQ(out[1] & 0xAA, 0xAA);
        EXPECT_EQ(Decode44(out[0], out[1]), v);
    }
}

TEST_F(DskImageTest, SixAndTwoOfZeroAndFullSectors) {
    uint8_t sector[256], nibbles[DataFieldNibbles];
    std::memset(sector, 0, sizeof sector);
    EncodeDataField62(sector, nibbles);
    // Each nibble encodes the XOR of a 6-bit value with the one before it, so a sector of zeros is
    // a run of the code for 0, 0x96, checksum included.
    EXPECT_EQ(std::vector<uint8_t>(nibbles, nibbles + DataFieldNibbles),
              std::vector<uint8_t>(DataFieldNibbles, 0x96));

    std::memset(sector, 0xFF, sizeof sector);
    EncodeDataField62(sector, nibbles);
    // Only changes of value show. The first 84 two-bit groups are 0x3F, giving 0xFF and then 83
    // times 0x96. The last two groups hold bits of only two bytes, 0x0F, so entering and leaving
    // them gives 0x3F ^ 0x0F = 0x30, encoded as 0xED. The 256 high parts are 0x3F again, and the
    // checksum repeats the last value as 0xFF: 1 + 83 + 3 + 255 + 1 = 343 nibbles.
    std::vector<uint8_t> expected{0xFF};
    expected.insert(expected.end(), 83, 0x96);
    expected.insert(expected.end(), {0xED, 0x96, 0xED});
    expected.insert(expected.end(), 255, 0x96);
    expected.push_back(0xFF);
    EXPECT_EQ(std::vector<uint8_t>(nibbles, nibbles + DataFieldNibbles), expected);
}

TEST_F(DskImageTest, SixAndTwoRoundTripAndTable) {
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(DeNibble62[Nibble62[i] - 0x80], i);
    // The loop above finds the 64 codes; this count shows that no other entry decodes, so a stray
    // nibble can be told by its 0xFF.
    int valid = 0;
    for (uint8_t d : DeNibble62)
        valid += d != 0xFF;
    EXPECT_EQ(valid, 64);
    std::vector<uint8_t> bytes = PatternDsk(1, 3);
    for (int s = 0; s < 16; s++) {
        uint8_t nibbles[DataFieldNibbles], back[256];
        EncodeDataField62(bytes.data() + s * 256, nibbles);
        for (uint8_t n : nibbles)
            EXPECT_GE(n, 0x96);
        EXPECT_TRUE(DecodeDataField62(nibbles, back));
        EXPECT_EQ(std::memcmp(back, bytes.data() + s * 256, 256), 0) << "sector " << s;
    }
}

TEST_F(DskImageTest, SizesOfDskImages) {
    // Accepted sizes are 35 and 40 whole tracks of 16 x 256 = 4096 bytes. One byte more or less is
    // refused, and so are 34 tracks (139264).
    const std::pair<int64_t, int> cases[] = {
        {143360, 0}, {163840, 0}, {143359, 1}, {139264, 1},
        {0, 1},      {143361, 1}, {167936, 1}, // 41 tracks: more than a Disk II head reaches
    };
    for (auto [size, refused] : cases) {
        std::string path = Make(std::vector<uint8_t>(static_cast<size_t>(size)));
        platform::File file(path, platform::OpenMode::ReadOnly);
        EXPECT_EQ(DetectDSKImage(file), refused) << size;
        EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.ReadDSKImage(m, file); }), refused) << size;
        // A refusal leaves no trace line, so a file that is no DSK image is turned down silently.
        EXPECT_EQ(trace, refused ? "" : "DSK image recognised\n");
        if (!refused) {
            EXPECT_EQ(Disk6(m).Drive1.TrackCount, size / 4096);
            EXPECT_EQ(Disk6(m).Drive1.TrackLength, 6108);
            EXPECT_EQ(Disk6(m).Drive1.ImageKind, DskImage);
        }
    }
}

TEST_F(DskImageTest, TrackLayout) {
    std::vector<uint8_t> bytes = PatternDsk(35, 1);
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(bytes)), 0);
    const uint8_t* track = Track(17);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(track[i], 0xFF);
    // After the prologue come four 4-and-4 pairs: volume 254 (FF FE), track 17 (AA BB), sector 0
    // (AA AA) and their XOR, 0xEF (FF EF). The epilogue DE AA EB closes the field.
    const std::vector<uint8_t> address{0xD5, 0xAA, 0x96, 0xFF, 0xFE, 0xAA, 0xBB,
                                       0xAA, 0xAA, 0xFF, 0xEF, 0xDE, 0xAA, 0xEB};
    EXPECT_EQ(std::vector<uint8_t>(track + 12, track + 26), address);
    for (int s = 0; s < 16; s++) {
        // A track is a gap of 12 sync bytes and 16 blocks of 381 nibbles, 12 + 16 x 381 = 6108.
        // Within a block the address field starts at 0, the data prologue at 22, the 343 data
        // nibbles at 25 and the epilogue at 368.
        const uint8_t* block = track + 12 + 381 * s;
        SCOPED_TRACE(s);
        EXPECT_EQ(Decode44(block[7], block[8]), s);
        for (int i = 14; i < 22; i++)
            EXPECT_EQ(block[i], 0xFF);
        EXPECT_EQ(std::vector<uint8_t>(block + 22, block + 25),
                  (std::vector<uint8_t>{0xD5, 0xAA, 0xAD}));
        uint8_t field[DataFieldNibbles];
        // The block's place on the track is the physical sector; SkewArray turns it into the
        // sector of the file whose bytes it carries.
        EncodeDataField62(bytes.data() + 17 * 4096 + SkewArray[0][s] * 256, field);
        EXPECT_EQ(std::memcmp(block + 25, field, DataFieldNibbles), 0);
        EXPECT_EQ(std::vector<uint8_t>(block + 368, block + 371),
                  (std::vector<uint8_t>{0xDE, 0xAA, 0xEB}));
        for (int i = 371; i < 381; i++)
            EXPECT_EQ(block[i], 0xFF);
    }
    // This replaces the buffer that track points into, so the checks through track have to come
    // first.
    image = Disk6(m).Drive1.ImageNibbles();
    for (int i = 0; i < 35 * DskTrackLength; i++)
        ASSERT_GE(image[i], 0x80) << i;
    // A self-sync byte is 10 bits: 12 + 16 x 18 of them on a track.
    EXPECT_EQ(Disk6(m).Drive1.TrackBits, std::vector<int32_t>(35, 6108 * 8 + 300 * 2));
}

TEST_F(DskImageTest, WriteBackReproducesTheFileInBothOrders) {
    for (int32_t order : {0, 1})
        for (int tracks : {35, 40}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " tracks " << tracks);
            m.diskSettings.sectorOrder = order;
            // The seed differs for each of the four combinations, so a file left over from another
            // round would not pass for this one.
            std::vector<uint8_t> bytes = PatternDsk(tracks, order * 100 + tracks);
            std::string path = Make(bytes);
            std::string out = RoundTrip(path);
            EXPECT_EQ(ReadFileBytes(path), bytes);
            std::string tracksTrace;
            for (int t = 0; t < tracks; t++)
                tracksTrace += "Track " + std::to_string(t) + "\n";
            // Comparing the whole text, not searching it, makes any extra line from the decoder
            // fail the test.
            EXPECT_EQ(out, tracksTrace) << "no decoding errors";
            EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
            EXPECT_EQ(Disk6(m).Drive1.ImageKind, NoImage);
            EXPECT_EQ(Disk6(m).Drive1.TrackCount, 0);
        }
}

TEST_F(DskImageTest, TheSectorOrderIsTheOneRecordedAtLoad) {
    std::vector<uint8_t> bytes = PatternDsk(35, 9);
    std::string path = Make(bytes);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    std::vector<uint8_t> dosOrder = Disk6(m).Drive1.ImageNibbles();
    m.diskSettings.sectorOrder = 1;
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(Disk6(m).Drive1.SkewRow, 1);
    // Without this difference the check of the file at the end would prove nothing, since either
    // row would give the same bytes.
    EXPECT_NE(Disk6(m).Drive1.ImageNibbles(), dosOrder);
    m.diskSettings.sectorOrder = 0; // a change of the setting after the load does not matter
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(DskImageTest, DamagedTrackIsReportedAndStillWritten) {
    std::vector<uint8_t> bytes = PatternDsk(35, 4);
    std::string path = Make(bytes);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    // Track 3, physical sector 5: one data nibble overwritten.
    image = Disk6(m).Drive1.ImageNibbles();
    // The offset is track 3, the leading gap, block 5, the start of its data nibbles, then nibble
    // 100. That lies past the 86 two-bit nibbles, so it belongs to data byte 14. 0x80 is not a
    // 6-and-2 code.
    image[3 * 6108 + 12 + 381 * 5 + 25 + 100] = 0x80;
    Disk6(m).Drive1.SetImageNibbles(image.data());
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    const std::string& out = trace;
    EXPECT_NE(out.find("Track 3\nnibble outside the 6-and-2 table\nchecksum error: track 3 sector "
                       "5\nTrack 4\n"),
              std::string::npos)
        << out;
    std::vector<uint8_t> written = ReadFileBytes(path);
    ASSERT_EQ(written.size(), bytes.size());
    int sector = SkewArray[0][5];
    // In the file, i / 256 is the sector counted from the start of the disk, 16 to a track. All
    // but the damaged one must be unchanged.
    for (size_t i = 0; i < bytes.size(); i++)
        if (i / 256 != static_cast<size_t>(3 * 16 + sector)) {
            ASSERT_EQ(written[i], bytes[i]) << i;
        }
    EXPECT_NE(std::memcmp(written.data() + (3 * 16 + sector) * 256,
                          bytes.data() + (3 * 16 + sector) * 256, 256),
              0);
}

TEST_F(DskImageTest, DecoderTracesOddFields) {
    std::vector<uint8_t> bytes = PatternDsk(35, 5);
    std::string path = Make(bytes);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    image = Disk6(m).Drive1.ImageNibbles();
    uint8_t* track = image.data() + 2 * 6108;
    // Only the track pair is overwritten here and only the sector pair below, so the address
    // checksums no longer match; the expected trace has no line for that.
    Encode44(9, track + 12 + 5);          // sector 0 claims track 9
    Encode44(0x13, track + 12 + 381 + 7); // sector 1 claims sector 19, stored as 3
    // The gap byte that follows stays 0xFF where 0xEB would end an epilogue, hence the "bad
    // epilogue" line.
    track[12 + 381 * 2 + 374] = 0xDE;     // a stray epilogue in the gap after sector 2
    track[12 + 381 * 2 + 375] = 0xAA;
    Disk6(m).Drive1.SetImageNibbles(image.data());
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    const std::string& out = trace;
    EXPECT_NE(out.find("Track 2\nDSK write-back: track number 9 on track 2\n"
                       "DSK write-back: sector number out of range: 19\n"
                       "DSK write-back: bad epilogue\nTrack 3\n"),
              std::string::npos)
        << out;
    std::vector<uint8_t> written = ReadFileBytes(path);
    // Physical sector 3 wins over sector 1 that claimed its number; the file sector of
    // physical sector 1, missing from the track, keeps the bytes of the previous track.
    int claimed = SkewArray[0][3], missing = SkewArray[0][1];
    EXPECT_EQ(std::memcmp(written.data() + 2 * 4096 + claimed * 256,
                          bytes.data() + 2 * 4096 + claimed * 256, 256),
              0);
    // The expected bytes are those of track 1 at the same file sector: the decoder's track buffer
    // is carried from track to track, not cleared.
    EXPECT_EQ(std::memcmp(written.data() + 2 * 4096 + missing * 256,
                          bytes.data() + 1 * 4096 + missing * 256, 256),
              0);
}

TEST_F(DskImageTest, FieldsWrappingAroundTheTrackEndAndGarbageAreDecodedSafely) {
    std::string path = Make(PatternDsk(35, 8));
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    std::vector<uint8_t> noise = PatternDsk(60, 2);
    image = Disk6(m).Drive1.ImageNibbles();
    // The 34 tracks need 34 x 6108 = 207672 bytes, which the 60 x 4096 = 245760 bytes of noise
    // cover.
    std::memcpy(image.data() + 6108, noise.data(), 34 * 6108); // tracks 1-34: noise
    // Track 0 ends with the prologue of a data field whose nibbles continue at its start.
    uint8_t* track = image.data();
    uint8_t field[DataFieldNibbles];
    uint8_t sector[256];
    std::memset(sector, 0x5C, sizeof sector);
    EncodeDataField62(sector, field);
    // The prologue takes the last three nibbles of the track, inside the closing gap of sector 15,
    // whose own fields stay whole. The wrapped field is thus a second data field after the same
    // address, and the later one wins.
    track[6105] = 0xD5;
    track[6106] = 0xAA;
    track[6107] = 0xAD;
    // The 343 nibbles cover the leading gap, the address field and the data prologue of sector 0,
    // so nothing on the track names that sector any more.
    std::memcpy(track, field, DataFieldNibbles);
    Disk6(m).Drive1.SetImageNibbles(image.data());
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    std::vector<uint8_t> written = ReadFileBytes(path);
    ASSERT_EQ(written.size(), 143360u);
    // The wrapped field follows the address field of physical sector 15; sector 0 lost its
    // fields to the overwrite and, on track 0, is written as zeros.
    auto fileSector = [&](int physical) {
        return std::vector<uint8_t>(written.begin() + SkewArray[0][physical] * 256,
                                    written.begin() + SkewArray[0][physical] * 256 + 256);
    };
    EXPECT_EQ(fileSector(15), std::vector<uint8_t>(256, 0x5C));
    EXPECT_EQ(fileSector(0), std::vector<uint8_t>(256, 0x00));
}

TEST_F(DskImageTest, AFailedReadRefusesTheImageAndKeepsTheDrive) {
    std::string path = Make(PatternDsk(35, 6));
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(PatternDsk(35, 7), "old.dsk")), 0);
    // Index 12 + 25 is the first data nibble of track 0, kept as a sample of the old disk.
    uint8_t first = Disk6(m).Drive1.ImageNibbles()[12 + 25];
    // A file opened for writing has the size of an image but gives no bytes.
    platform::File file(path, platform::OpenMode::WriteOnly);
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.ReadDSKImage(m, file); }), 1);
    EXPECT_EQ(trace, "Disk image read short: 0 of 143360 bytes\n");
    // The drive must still hold the old disk, so a read has to be complete before it replaces
    // anything in the drive.
    ASSERT_TRUE(Disk6(m).Drive1.HasDisk());
    EXPECT_EQ(Disk6(m).Drive1.ImageNibbles()[12 + 25], first);
    EXPECT_EQ(Disk6(m).Drive1.TrackCount, 35);
}

} // namespace
