// NIB images, detection by size, loading and closing images in a drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "core/platform/files.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

using DiskImageTest = DiskTest;

// Files of one repeated byte show that content plays no part in detection. The kinds that are
// refused outright (a directory, a pipe, an oversized file) follow, then a file object with
// nothing open behind it.
TEST_F(DiskImageTest, DetectionBySizeAlone) {
    // The accepted sizes are whole images: 232960 is 35 tracks of 6656 nibbles, 143360 and 163840
    // are 35 and 40 tracks of 4096 bytes. 139264 is 34 whole tracks and is still refused, so being
    // a multiple of the track size is not enough.
    const std::pair<int64_t, int> cases[] = {
        {232960, NibImage}, {232961, NoImage},  {232959, NoImage}, {0, NoImage},
        {143360, DskImage}, {163840, DskImage}, {139264, NoImage}, {4096, NoImage},
    };
    for (auto [size, kind] : cases) {
        std::string path = Make(std::vector<uint8_t>(static_cast<size_t>(size), 0x5A), "f");
        EXPECT_EQ(DetectImage(path), kind) << size;
        platform::File file(path, platform::OpenMode::ReadOnly);
        // The two detectors return 0 for a match and 1 for none, the reverse of a truth value.
        EXPECT_EQ(DetectNIBImage(file), kind == NibImage ? 0 : 1) << size;
        EXPECT_EQ(DetectDSKImage(file), kind == DskImage ? 0 : 1) << size;
    }
    EXPECT_EQ(DetectImage(dir.File("missing.dsk")), NoImage);
    EXPECT_EQ(DetectImage(dir.path()), NoImage) << "a directory";
    std::string fifo = dir.File("pipe");
    // Opening a FIFO for reading normally blocks until a writer appears, and this one has none, so
    // a detector that opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DetectImage(fifo), NoImage) << "a pipe, not opened";
    EXPECT_EQ(Disk6(m).Drive1.ReadImage(m, fifo), 1);
    EXPECT_EQ(ImageFileProblem(fifo), "not a regular file: a FIFO");
    // Refused on its size alone: nothing of it is read, nothing allocated for it.
    std::string huge = Make({}, "huge.dsk");
    // Extends the empty file to 2^31 = 2147483648 bytes without writing data. The shift is done in
    // 64 bits because 2 << 30 does not fit a 32-bit int.
    ASSERT_EQ(::truncate(huge.c_str(), int64_t{2} << 30), 0);
    EXPECT_EQ(Disk6(m).Drive1.ReadImage(m, huge), 1);
    EXPECT_EQ(ImageFileProblem(huge),
              "2147483648 bytes, more than 8388608 (too large for a Disk II: an image has at most "
              "40 tracks: 163840 bytes as DSK, 232960 as NIB, 8388608 as WOZ)");
    // Below the upper limit but matching no kind, so the message differs from the one for a file
    // that is too large.
    EXPECT_EQ(ImageFileProblem(Make(std::vector<uint8_t>(3000), "short.dsk")),
              "3000 bytes, the size of no disk image kind");
    platform::File closed;
    EXPECT_EQ(DetectDSKImage(closed), 1) << "a size that cannot be obtained";
    EXPECT_EQ(DetectNIBImage(closed), 1);
    EXPECT_EQ(Disk6(m).Drive1.ReadDSKImage(m, closed), 1);
    EXPECT_EQ(Disk6(m).Drive1.ReadNIBImage(m, closed), 1);
}

// The pattern is not valid sector data, so getting the same bytes back from ImageNibbles shows
// that a NIB image is neither decoded nor rebuilt on loading.
TEST_F(DiskImageTest, NibImageLoadsAsItIsAndCloseUnchangedWritesNothing) {
    std::vector<uint8_t> bytes = PatternNib(3); // no standard track layout at all
    std::string path = Make(bytes, "disk.nib");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(trace, "NIB image recognised\n");
    EXPECT_EQ(Disk6(m).Drive1.ImageKind, NibImage);
    EXPECT_EQ(Disk6(m).Drive1.TrackCount, 35);
    EXPECT_EQ(Disk6(m).Drive1.TrackLength, 6656);
    // Rows 0 and 1 are the DOS and ProDOS sector orders of DSK images; a NIB image gets a row of
    // its own.
    EXPECT_EQ(Disk6(m).Drive1.SkewRow, 2);
    EXPECT_EQ(Disk6(m).Drive1.ImageNibbles(), bytes);
    EXPECT_EQ(Disk6(m).Drive1.TrackBits, std::vector<int32_t>(35, 6656 * 8)) << "8 bits a nibble";
    EXPECT_EQ(Disk6(m).Drive1.Protect, 0);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 0);
    // Swaps in a different NIB of the same size while the image is loaded. A needless write-back
    // would restore pattern 3, so finding pattern 4 after the close proves that nothing was
    // written.
    WriteFileBytes(path, PatternNib(4)); // not overwritten by a close without changes
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(ReadFileBytes(path), PatternNib(4));
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    EXPECT_EQ(Disk6(m).Drive1.ImageKind, NoImage);
    EXPECT_EQ(Disk6(m).Drive1.TrackCount, 0);
}

// Writes through the controller's I/O addresses across the end of a track, then compares the whole
// file, so a nibble that spilled into track 11 instead of wrapping would show.
TEST_F(DiskImageTest, NibWriteChangesOnlyTheWrittenTrack) {
    std::vector<uint8_t> bytes = PatternNib(5);
    std::string path = Make(bytes, "disk.nib");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    // HalfTrack counts half-track steps, so track n is at 2n.
    Disk6(m).Drive1.HalfTrack = 20; // track 10
    // Six nibbles before the end of the 6656-nibble track, so that ten nibbles have to wrap round
    // to its start.
    Disk6(m).Drive1.BitPosition = 6650 * 8;
    IORdDisk(m, Disk6(m), 0xE9); // motor on: the first bit cell 4 cycles later
    IORdDisk(m, Disk6(m), 0xEF); // write mode
    for (int i = 0; i < 10; i++) {
        IOWrDisk(m, Disk6(m), 0xED, static_cast<uint8_t>(0xC0 + i)); // a nibble every 32 cycles
        IORdDisk(m, Disk6(m), 0xEC);
        // The test moves the clock by hand: 8 bits at 4 cycles each. A different step would no
        // longer match one nibble per write.
        m.clock.EmulatedCycles += 32;
    }
    IORdDisk(m, Disk6(m), 0xEE);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 1);
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(trace, "");
    std::vector<uint8_t> expected = bytes;
    // Nibbles 0 to 5 land at offsets 6650 to 6655 of track 10, and 6 to 9 at offsets 0 to 3 of the
    // same track: for i = 6, 6656 % 6656 = 0.
    for (int i = 0; i < 10; i++)
        expected[10 * 6656 + (6650 + i) % 6656] = 0xC0 + i;
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// The head's place outlives the disk, so a load has to bring it back within the new image: the
// half track down to the last whole track, the bit position to 0.
TEST_F(DiskImageTest, LoadingKeepsTheHeadInsideTheNewImage) {
    std::string big = Make(PatternDsk(40, 1), "big.dsk");
    std::string small = Make(PatternDsk(35, 2), "small.dsk");
    ASSERT_EQ(Load(Disk6(m).Drive1, big), 0);
    // Track 39, the last of a 40-track image. The 35-track image ends at track 34, hence the 68
    // expected after the next load.
    Disk6(m).Drive1.HalfTrack = 78;
    EXPECT_EQ(Close(Disk6(m).Drive1, big), 0);
    ASSERT_EQ(Load(Disk6(m).Drive1, small), 0);
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 68);
    ASSERT_EQ(Load(Disk6(m).Drive1, big), 0);
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 68) << "a head inside the image does not move";
    // One half step past track 34, the nearest place outside a 35-track image, this time tried
    // with a NIB.
    Disk6(m).Drive1.HalfTrack = 69;
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(PatternNib(1), "d.nib")), 0);
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 68);
    Disk6(m).Drive1.BitPosition = 60000;
    ASSERT_EQ(Load(Disk6(m).Drive1, big), 0);
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, 0) << "beyond the end of the new track";
}

// Covers a file of no known size and a path with no file. The drive still reads as
// write-protected, as it does with no disk in it.
TEST_F(DiskImageTest, AFailedLoadChangesNothing) {
    EXPECT_EQ(Load(Disk6(m).Drive1, Make(std::vector<uint8_t>(1000), "text.txt")), 1);
    EXPECT_EQ(Load(Disk6(m).Drive1, dir.File("missing.dsk")), 1);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 1);
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    // Traced replaces the text on each call, so this is the output of the second load alone.
    EXPECT_EQ(trace, "");
}

// Two ways to have nothing to close: no disk in the drive, with or without a path, and a disk but
// no path to write it to.
TEST_F(DiskImageTest, CloseOfNothing) {
    EXPECT_EQ(Disk6(m).Drive1.CloseImage(m, nullptr), 1);
    std::string path = dir.File("x.dsk");
    EXPECT_EQ(Disk6(m).Drive1.CloseImage(m, &path), 1);
    ASSERT_EQ(Load(Disk6(m).Drive1, Make(PatternDsk(35, 1), "a.dsk")), 0);
    // Gives the close something to lose: a changed image must stay in the drive when there is
    // nowhere to write it.
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Disk6(m).Drive1.CloseImage(m, nullptr), 1);
    EXPECT_TRUE(Disk6(m).Drive1.HasDisk()) << "nothing closed without a path";
}

// A modified image goes back to its file when it is still an image of its kind and size, or when
// it has gone or been cut short (what is left kept as NAME.1.bak); anything else put there is
// left untouched and the image goes beside it, as NAME.recovered.
TEST_F(DiskImageTest, WriteBackOnlyOverItsOwnKindOrAFileGoneOrCutShort) {
    // One row per fate of the file between load and close. The outcome picks the expected result,
    // the start of the message and the file that must hold the image.
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        std::vector<uint8_t> replacement; // empty: the file is deleted
        bool writtenBack;
        const char* trace; // after the path
    };
    const Case cases[] = {
        {"DSK replaced by a longer DSK", PatternDsk(35, 1), PatternDsk(40, 2), false,
         " is no longer a disk image of this kind and size\n"},
        {"DSK replaced by a NIB", PatternDsk(35, 1), PatternNib(2), false,
         " is no longer a disk image of this kind and size\n"},
        {"DSK cut short", PatternDsk(35, 1), std::vector<uint8_t>(100, 'x'), true,
         " was cut short outside the drive: its content is kept as "},
        {"DSK deleted",
         PatternDsk(35, 1),
         {},
         true,
         " had gone outside the drive: the drive's image is written there again\n"},
        {"NIB truncated", PatternNib(1), std::vector<uint8_t>(232959, 1), true,
         " was cut short outside the drive: the drive's image is written there again\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory for each case, so that a .recovered or .1.bak file left by one cannot
        // satisfy the checks of the next.
        TempDir place;
        std::string path = place.File("image");
        WriteFileBytes(path, c.image);
        ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
        // Only the flag is set and the bits stay as loaded, so whatever the close writes must
        // equal the original image byte for byte.
        Disk6(m).Drive1.Modified = 1;
        if (c.replacement.empty())
            std::remove(path.c_str());
        else
            WriteFileBytes(path, c.replacement);
        // 0 means the image reached its own file, 2 that it did not. The drive is emptied either
        // way.
        EXPECT_EQ(Close(Disk6(m).Drive1, path), c.writtenBack ? 0 : 2);
        // A search rather than an equality, since the message can go on after this text, as it
        // does where it names the file that keeps the old content.
        EXPECT_NE(trace.find((c.writtenBack ? "Disk image " : "Disk image not written back: ") +
                             path + c.trace),
                  std::string::npos)
            << trace;
        EXPECT_FALSE(Disk6(m).Drive1.HasDisk()) << "the image is released";
        EXPECT_EQ(ReadFileBytes(c.writtenBack ? path : path + ".recovered"), c.image);
        if (!c.writtenBack) {
            EXPECT_EQ(ReadFileBytes(path), c.replacement) << "left untouched";
        } else if (!c.replacement.empty()) {
            EXPECT_EQ(ReadFileBytes(path + ".1.bak"), c.replacement) << "what was left, kept";
        }
    }
}

TEST_F(DiskImageTest, WriteBackToAFileThatCannotBeOpened) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop the superuser";
    std::vector<uint8_t> bytes = PatternDsk(35, 1);
    std::string path = Make(bytes, "ro.dsk");
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    Disk6(m).Drive1.Modified = 1;
    // Made read-only after the load, because the case under test is a file that loses its write
    // permission while its image is in the drive.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 2);
    EXPECT_EQ(trace, "Disk image not written back: " + path + " is read-only\n");
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    // The refused write-back must not have truncated or partly rewritten the file.
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

// Takes a DSK image through the full circle: bytes to track bits on loading, and back to sector
// bytes on closing.
TEST_F(DiskImageTest, ModifiedDskImageIsWrittenBack) {
    std::string path = Make(PatternDsk(35, 1), "a.dsk");
    std::vector<uint8_t> other = PatternDsk(35, 2);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    // The second drive serves as the encoder: loading the other image there yields the bit streams
    // that a full rewrite would leave.
    ASSERT_EQ(Load(Disk6(m).Drive2, Make(other, "b.dsk")), 0);
    // The emulated program rewrites every track with the other disk's contents.
    Disk6(m).Drive1.Bits = Disk6(m).Drive2.Bits;
    // The bit counts go with the bits, since they say how much of each track's stream is valid.
    Disk6(m).Drive1.TrackBits = Disk6(m).Drive2.TrackBits;
    // Copying the streams bypasses the controller, so the change has to be flagged by hand or the
    // close would write nothing.
    Disk6(m).Drive1.Modified = 1;
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(ReadFileBytes(path), other);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 1) << "cleared only by the next load";
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 0);
}

} // namespace
