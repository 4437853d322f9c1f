// Drive image lists: building, switching between entries, deleting, and the shut-down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/platform/files.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

// Replaces a drive's image list or the contents of its disk, for tests that then switch entries,
// clear the drives and look at the files left behind. LoadList leaves the first usable image in
// the drive. Rewrite must come after it, because it changes the bits of the disk already there and
// marks them modified, which is what makes a later switch or ClearDisk write to the file. Output
// goes to the shared trace, which each traced call replaces, so a test reads it straight after the
// call it is about.
class PlaylistTest : public DiskTest {
  protected:
    // Frees the old list first, so the new one replaces it; a modified image still in the drive is
    // written back at that point. The lambda returns 0 only because Traced stores its work's
    // result, which cannot be void.
    void LoadList(SDrive& drive, const std::vector<std::string>& files) {
        Traced([&] {
            drive.FreePlaylist(m);
            drive.LoadPlaylist(m, files);
            return 0;
        });
    }
    // The emulated program rewrites the whole disk in the drive with these bytes.
    void Rewrite(SDrive& drive, const std::vector<uint8_t>& bytes) {
        // A drive outside the controller turns the bytes into bit streams, leaving both of the
        // machine's drives as they are.
        SDrive scratch;
        scratch.Init(9);
        std::string path = Make(bytes, "scratch.dsk");
        // A failed assertion here returns from this helper only; the calling test carries on with
        // the drive unchanged.
        ASSERT_EQ(Load(scratch, path), 0);
        // Only the streams and their bit counts are copied, not the track count or the sector
        // order, so the bytes must be a DSK image with the same layout as the disk in the drive.
        drive.Bits = scratch.Bits;
        drive.TrackBits = scratch.TrackBits;
        drive.Modified = 1;
    }
};

// Puts a non-image first and a missing file in the middle, so that both the start of the list and
// the order of what remains are checked.
TEST_F(PlaylistTest, NonImagesAreLeftOutAndTheFirstImageIsLoaded) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    std::string text = Make(std::vector<uint8_t>(300, 'x'), "notes.txt");
    std::string b = Make(PatternNib(2), "b.nib");
    std::string c = Make(PatternDsk(40, 3), "c.dsk");
    LoadList(Disk6(m).Drive1, {text, a, dir.File("missing.dsk"), b, c});
    EXPECT_EQ(Disk6(m).Drive1.Playlist, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(Disk6(m).Drive1.PlaylistSize, 3);
    // No list was given to drive 2, so a size other than 0 would mean that the two drives share
    // state.
    EXPECT_EQ(Disk6(m).Drive1.PlaylistIndex, 0);
    EXPECT_EQ(Disk6(m).Drive1.ImageKind, DskImage);
    EXPECT_EQ(Disk6(m).Drive1.TrackCount, 35);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 0);
    EXPECT_EQ(Disk6(m).Drive2.PlaylistSize, 0) << "the other drive is left alone";
}

TEST_F(PlaylistTest, AListOfNonImagesLeavesTheDriveEmpty) {
    LoadList(Disk6(m).Drive1, {Make(std::vector<uint8_t>(10), "x"), dir.File("none")});
    EXPECT_EQ(Disk6(m).Drive1.PlaylistSize, 0);
    EXPECT_TRUE(Disk6(m).Drive1.Playlist.empty());
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    // Index 0 is out of range in an empty list, so it fails instead of counting as the current
    // entry.
    EXPECT_EQ(Disk6(m).Drive1.SwitchImage(m, 0), SwitchNotLoaded);
}

// The limit counts the files given, before non-images are dropped, not the entries kept. Repeated
// paths are separate entries.
TEST_F(PlaylistTest, AtMostAHundredFilesAreConsidered) {
    std::string image = Make(PatternDsk(35, 1), "a.dsk");
    std::vector<std::string> files(99, image);
    files.push_back(Make(std::vector<uint8_t>(5), "x")); // the 100th is no image
    for (int i = 0; i < 20; i++)
        files.push_back(image);
    // 120 files are given: 99 images, the text file, then 20 more images. The first hundred yield
    // 99 entries and the last 20 are not looked at.
    LoadList(Disk6(m).Drive1, files);
    EXPECT_EQ(Disk6(m).Drive1.PlaylistSize, 99);
    // With the non-image removed, 119 images remain and the limit itself shows: 100 entries.
    files.erase(files.begin() + 99);
    LoadList(Disk6(m).Drive1, files);
    EXPECT_EQ(Disk6(m).Drive1.PlaylistSize, 100);
}

TEST_F(PlaylistTest, EntriesAreFullPathsOfTheEntriesThemselves) {
    std::string target = Make(PatternDsk(35, 1), "target.dsk");
    std::string link = dir.File("link.dsk");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string cwd = platform::JoinPath(dir.path(), "");
    // With a null buffer getcwd allocates the string itself, which is why it is freed below.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    LoadList(Disk6(m).Drive1, {"link.dsk", "./target.dsk"});
    // The working directory belongs to the whole process, so it is put back before the checks. The
    // entries must already be absolute by then.
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    ASSERT_EQ(Disk6(m).Drive1.PlaylistSize, 2);
    EXPECT_EQ(Disk6(m).Drive1.Playlist[0], link) << "the link itself, not its target";
    EXPECT_EQ(Disk6(m).Drive1.Playlist[1], target);
}

TEST_F(PlaylistTest, SwitchingToTheCurrentEntryDoesNothing) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    LoadList(Disk6(m).Drive1, {a, Make(PatternDsk(35, 2), "b.dsk")});
    // Leaves unsaved changes in the drive, so a reload would lose them and a write-back would show
    // in the file.
    Rewrite(Disk6(m).Drive1, PatternDsk(35, 7));
    Disk6(m).Drive1.HalfTrack = 30;
    Disk6(m).Drive1.BitPosition = 77;
    // The address of the buffer is compared afterwards as one more sign that the streams were left
    // in place.
    const uint8_t* bits = Disk6(m).Drive1.Bits.data();
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 0); }), 0);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(Disk6(m).Drive1.Bits.data(), bits) << "no reload";
    EXPECT_EQ(Disk6(m).Drive1.Modified, 1);
    EXPECT_EQ(Disk6(m).Drive1.BitPosition, 77);
    EXPECT_EQ(Disk6(m).Drive1.HalfTrack, 30);
    EXPECT_EQ(ReadFileBytes(a), PatternDsk(35, 1)) << "no write-back";
}

// Goes from a to b with changes and back without, checking the file that was left each time.
TEST_F(PlaylistTest, SwitchingAwayWritesBackOnlyAModifiedImage) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    std::string b = Make(PatternDsk(35, 2), "b.dsk");
    LoadList(Disk6(m).Drive1, {a, b});
    Rewrite(Disk6(m).Drive1, PatternDsk(35, 7));
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 1); }), 0);
    EXPECT_EQ(ReadFileBytes(a), PatternDsk(35, 7));
    // Track 34 is the last line of the write-back of a 35-track image. If it were absent, find
    // would return npos, the largest value, and the comparison would fail.
    EXPECT_LT(trace.find("Track 34\n"), trace.find("DSK image recognised\n"))
        << "written before the next image is read";
    EXPECT_EQ(Disk6(m).Drive1.PlaylistIndex, 1);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 0);

    WriteFileBytes(b, PatternDsk(35, 8)); // changed behind the drive's back
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 0); }), 0);
    EXPECT_EQ(ReadFileBytes(b), PatternDsk(35, 8)) << "an unchanged image is not written";
    // The exact text matters: any track line would mean that b had been written.
    EXPECT_EQ(trace, "DSK image recognised\n");
}

TEST_F(PlaylistTest, HeadMotorAndSelectionSurviveASwitch) {
    LoadList(Disk6(m).Drive2, {Make(PatternDsk(35, 1), "a.dsk"), Make(PatternDsk(35, 2), "b.dsk")});
    IORdDisk(m, Disk6(m), 0xEB); // drive 2
    IORdDisk(m, Disk6(m), 0xE9); // motor on
    // An odd half track within the 35-track range, so the load has no reason to move the head.
    Disk6(m).Drive2.HalfTrack = 33;
    Disk6(m).Drive2.BitPosition = 1234;
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive2.SwitchImage(m, 1); }), 0);
    EXPECT_EQ(Disk6(m).Drive2.HalfTrack, 33);
    EXPECT_EQ(Disk6(m).Drive2.MotorOn, 1);
    EXPECT_EQ(Disk6(m).selected, &Disk6(m).Drive2);
    // 1234 lies well inside the new track, yet the switch starts it at bit 0: the head's track is
    // kept, its place along the track is not.
    EXPECT_EQ(Disk6(m).Drive2.BitPosition, 0);
}

TEST_F(PlaylistTest, SwitchToAnEntryThatCannotBeLoaded) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    std::string b = Make(PatternDsk(35, 2), "b.dsk");
    LoadList(Disk6(m).Drive1, {a, b});
    // Removed after the list was built, so the entry passed the check for images and fails only
    // when it is loaded.
    std::remove(b.c_str());
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 1); }), SwitchNotLoaded);
    // The index moves even though the load failed; the drive is then empty with b as its current
    // entry.
    EXPECT_EQ(Disk6(m).Drive1.PlaylistIndex, 1);
    EXPECT_FALSE(Disk6(m).Drive1.HasDisk());
    EXPECT_EQ(Disk6(m).Drive1.PlaylistSize, 2) << "the list stays";
    // Switching to the current entry gives 0 only when its disk is in the drive; here it reports
    // the failure again.
    EXPECT_EQ(Disk6(m).Drive1.SwitchImage(m, 1), SwitchNotLoaded) << "still the current entry";
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 0); }), 0);
    EXPECT_TRUE(Disk6(m).Drive1.HasDisk());
}

TEST_F(PlaylistTest, SwitchOutsideTheListChangesNothing) {
    LoadList(Disk6(m).Drive1, {Make(PatternDsk(35, 1), "a.dsk")});
    // With one entry only 0 is valid: these are the values just below and just past it, and one
    // far beyond. The index has to be rejected before the current image is closed.
    for (int index : {-1, 1, 100}) {
        EXPECT_EQ(Disk6(m).Drive1.SwitchImage(m, index), SwitchNotLoaded) << index;
        EXPECT_EQ(Disk6(m).Drive1.PlaylistIndex, 0);
        EXPECT_TRUE(Disk6(m).Drive1.HasDisk());
    }
}

// A lost write-back does not stop the switch: the result reports it, while the next image is
// loaded and becomes current.
TEST_F(PlaylistTest, ASwitchReportsALostWriteBack) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    std::string b = Make(PatternDsk(35, 2), "b.dsk");
    LoadList(Disk6(m).Drive1, {a, b});
    Rewrite(Disk6(m).Drive1, PatternDsk(35, 7));
    // A NIB of 232960 bytes where the drive loaded a DSK of 143360.
    WriteFileBytes(a, PatternNib(3)); // another program's, longer: not the drive's to replace
    EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, 1); }), SwitchWriteFailed);
    EXPECT_NE(trace.find("Disk image not written back: " + a), std::string::npos) << trace;
    EXPECT_EQ(ReadFileBytes(a), PatternNib(3));
    EXPECT_EQ(ReadFileBytes(a + ".recovered"), PatternDsk(35, 7)) << "the changes kept beside it";
    EXPECT_EQ(Disk6(m).Drive1.PlaylistIndex, 1);
    EXPECT_TRUE(Disk6(m).Drive1.HasDisk());
}

TEST_F(PlaylistTest, FreePlaylistAndClearDiskWriteBackModifiedImages) {
    std::string a = Make(PatternDsk(35, 1), "a.dsk");
    std::string b = Make(PatternDsk(35, 2), "b.dsk");
    std::string c = Make(PatternDsk(35, 3), "c.dsk");
    // The entry c is listed but not loaded, so clearing the drives must leave its file alone.
    LoadList(Disk6(m).Drive1, {a, c});
    LoadList(Disk6(m).Drive2, {b});
    Rewrite(Disk6(m).Drive1, PatternDsk(35, 11));
    Rewrite(Disk6(m).Drive2, PatternDsk(35, 12));
    // One call covers both drives: each modified image goes to its own file, then the lists are
    // emptied.
    EXPECT_EQ(Traced([&] { return ClearDisk(m, Disk6(m)); }), 0);
    EXPECT_EQ(ReadFileBytes(a), PatternDsk(35, 11));
    EXPECT_EQ(ReadFileBytes(b), PatternDsk(35, 12));
    EXPECT_EQ(ReadFileBytes(c), PatternDsk(35, 3));
    for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
        EXPECT_TRUE(drive->Playlist.empty());
        EXPECT_EQ(drive->PlaylistSize, 0);
        EXPECT_FALSE(drive->HasDisk());
    }
    EXPECT_EQ(Traced([&] { return ClearDisk(m, Disk6(m)); }), 0) << "nothing left to close";

    LoadList(Disk6(m).Drive2, {b});
    Rewrite(Disk6(m).Drive2, PatternDsk(35, 13));
    // Deletes the file under a modified image; the close creates it again with the drive's
    // contents and reports success.
    std::remove(b.c_str());
    EXPECT_EQ(Traced([&] { return ClearDisk(m, Disk6(m)); }), 0) << "a file gone is made again";
    EXPECT_EQ(ReadFileBytes(b), PatternDsk(35, 13));
}

} // namespace
