// Write-backs of modified images: read-only files, files changed behind the drive's back, and
// failed replacements.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/machine/card.h"
#include "core/platform/safe_file.h"
#include "core/session/session.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks what becomes of a drive's changes when its disk is put away: written over the image,
// written after a backup of another program's content, or refused with the file left as it was.
// The helpers go through the playlist: LoadChanged() puts an image in drive 1 and plants another
// disk's bits there, and Free() ends the list, which triggers the write-back. Tests then compare
// the file's bytes, the result and the messages gathered in `trace`. Whatever happens to the file
// behind the drive has to come between the load and Free().
class DiskWriteBackTest : public DiskTest {
  protected:
    // Drive 1 holds `path` (as its one-entry list) with the content `change` written onto it,
    // as the emulated program would have.
    void LoadChanged(const std::string& path, const Bytes& change) {
        // The list comes first, so the drive takes `path` as its image before the foreign bits
        // replace the ones read from it. Both images need the same track layout, as only the bits
        // and their lengths are copied.
        PutList(path);
        std::string other = Make(change, "change.dsk");
        ASSERT_EQ(Load(Disk6(m).Drive2, other), 0);
        Disk6(m).Drive1.Bits = Disk6(m).Drive2.Bits;
        Disk6(m).Drive1.TrackBits = Disk6(m).Drive2.TrackBits;
        // Copying the streams bypasses the controller, so the marks a real write would leave are
        // set by hand; without them the drive would look unchanged.
        Disk6(m).Drive1.Modified = 1;
        Disk6(m).Drive1.NibbleWrites++;
        Disk6(m).Drive2.Init(2);
        std::remove(other.c_str());
    }
    void PutList(const std::string& path) {
        Traced([&] {
            Disk6(m).Drive1.LoadPlaylist(m, {path});
            return 0;
        });
        ASSERT_TRUE(Disk6(m).Drive1.HasDisk());
    }
    // The result is 0 when nothing was refused, also when there was nothing to write, and 2 when a
    // changed image could not be written back.
    int Free() {
        return Traced([&] { return Disk6(m).Drive1.FreePlaylist(m); });
    }
};

TEST_F(DiskWriteBackTest, AFileChangedBehindTheDrivesBackIsKeptAsBackup) {
    const Bytes a = PatternDsk(35, 1), b = PatternDsk(35, 2), c = PatternDsk(35, 3);
    struct Case {
        const char* what;
        bool changedBehind;
        int backupsBefore; // NAME.1.bak ... already there
    } cases[] = {{"unchanged file", false, 0},
                 {"changed file", true, 0},
                 {"changed file, .1.bak taken", true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string path = Make(a, "disk.dsk");
        // The rounds share one file name, so a backup from the round before would shift the number
        // expected in this one.
        for (int n = 1; n <= 2; n++)
            std::remove((path + "." + std::to_string(n) + ".bak").c_str());
        if (k.backupsBefore) WriteFileBytes(path + ".1.bak", Bytes{1, 2, 3});
        LoadChanged(path, b);
        // Content `c` is neither what the drive loaded (`a`) nor what it will write (`b`), so the
        // checks can tell whose bytes ended up in which file.
        if (k.changedBehind) WriteFileBytes(path, c);
        ASSERT_EQ(Free(), 0) << trace;
        EXPECT_EQ(ReadFileBytes(path), b);
        // The first free number is expected: with .1.bak taken the content goes to .2.bak,
        // otherwise to .1.bak.
        std::string backup = path + "." + std::to_string(k.backupsBefore + 1) + ".bak";
        if (k.changedBehind) {
            EXPECT_EQ(ReadFileBytes(backup), c) << "the other program's content is kept";
            EXPECT_NE(trace.find("Disk image " + path +
                                 " was changed outside the drive: its content is kept as " +
                                 backup + "\n"),
                      std::string::npos)
                << trace;
        } else {
            EXPECT_FALSE(platform::PathExists(backup));
        }
        // A backup already there is passed over, not overwritten.
        if (k.backupsBefore) { EXPECT_EQ(ReadFileBytes(path + ".1.bak"), (Bytes{1, 2, 3})); }
    }
}

// A Disk II taken out of its slot (the slots changed) writes its drives' changes back first.
TEST_F(DiskWriteBackTest, ACardTakenOutWritesItsChangesBack) {
    const Bytes a = PatternDsk(35, 1), b = PatternDsk(35, 2);
    std::string path = Make(a, "disk.dsk");
    LoadChanged(path, b);
    // Free() is not called here, so only the removal of the card can have written the file.
    Traced([&] {
        InstallCard(m, 6, nullptr);
        return 0;
    });
    EXPECT_EQ(ReadFileBytes(path), b);
}

// A file that is not as the session last saw it (its content, or only its time, changed since
// the freeze) is not the one the session's image belongs to: the image is restored
// write-protected and left out of the write-backs.
TEST_F(DiskWriteBackTest, ARestoredSessionDoesNotOverwriteLaterSaves) {
    const Bytes a = PatternDsk(35, 1), b = PatternDsk(35, 2), later = PatternDsk(35, 4);
    enum class Since { Nothing, Saved, Touched };
    for (Since since : {Since::Nothing, Since::Saved, Since::Touched}) {
        SCOPED_TRACE(static_cast<int>(since));
        std::string path = Make(a, "disk.dsk");
        std::remove((path + ".1.bak").c_str());
        PutList(path);
        std::string session = dir.File("state.frz");
        ASSERT_EQ(Traced([&] { return FreezeSession(m, session); }), 0);
        // The drive is still unmodified, so this lets go of the image without altering the file
        // the session has recorded.
        Free();
        if (since == Since::Saved) WriteFileBytes(path, later);
        if (since == Since::Touched) {
            // The access time is left alone and only the modification time is set, so the content
            // stays `a` while the file no longer matches what the freeze noted.
            const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        ASSERT_EQ(Traced([&] { return RestoreSession(m, session); }), 0);
        std::string other = Make(b, "change.dsk");
        ASSERT_EQ(Load(Disk6(m).Drive2, other), 0);
        // The change is planted even in a protected drive, so that Free() has a modified image to
        // leave out; it still returns 0, as leaving it out is no failure here.
        Disk6(m).Drive1.Bits = Disk6(m).Drive2.Bits;
        Disk6(m).Drive1.TrackBits = Disk6(m).Drive2.TrackBits;
        Disk6(m).Drive1.Modified = 1;
        EXPECT_EQ(Disk6(m).Drive1.Protect, since == Since::Nothing ? 0 : 1);
        ASSERT_EQ(Free(), 0) << trace;
        // Only the untouched file receives `b`. The saved one keeps `later`, and the one with a
        // new time keeps `a`.
        EXPECT_EQ(ReadFileBytes(path), since == Since::Nothing ? b
                                       : since == Since::Saved ? later
                                                               : a);
        EXPECT_FALSE(platform::PathExists(path + ".1.bak"));
    }
}

TEST_F(DiskWriteBackTest, AReadOnlyImageIsWriteProtectedAndNeverWritten) {
    const Bytes a = PatternDsk(35, 1);
    std::string path = Make(a, "ro.dsk");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(trace, "DSK image recognised\nDisk image is read-only, loaded write-protected: " +
                         path + "\n");
    EXPECT_EQ(Disk6(m).Drive1.ReadOnly, 1);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 1);
    EXPECT_EQ(IORdDisk(m, Disk6(m), 0xEE), 0x80) << "the sense switch reports the protection";
    // Writing on a protected drive stores nothing and changes nothing.
    IORdDisk(m, Disk6(m), 0xE9);
    // Write mode on, $96 loaded into the latch and shifted, then 64 cycles, time enough for two
    // nibbles of 32 cycles, before going back to read mode.
    IORdDisk(m, Disk6(m), 0xEF);
    IOWrDisk(m, Disk6(m), 0xED, 0x96);
    IOWrDisk(m, Disk6(m), 0xEC, 0);
    m.clock.EmulatedCycles += 64;
    IORdDisk(m, Disk6(m), 0xEE);
    EXPECT_EQ(Disk6(m).Drive1.Modified, 0);
    EXPECT_EQ(Disk6(m).Drive1.NibbleWrites, 0u);
    EXPECT_EQ(Close(Disk6(m).Drive1, path), 0) << "nothing changed, nothing to write: " << trace;

    // Changes planted past the protection must still be refused at the end, this time with a
    // message and result 2.
    LoadChanged(path, PatternDsk(35, 2));
    EXPECT_EQ(Free(), 2);
    EXPECT_NE(trace.find("Disk image not written back: " + path + " is read-only\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(ReadFileBytes(path), a);

    // The file's permissions are looked at on loading, so the image is loaded again to see the
    // protection go.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(Disk6(m).Drive1.ReadOnly, 0);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 0);
}

// The drive's switch protects every disk put in while it is on; off, a read-only file stays
// protected.
TEST_F(DiskWriteBackTest, TheWriteProtectSwitchProtectsEveryDiskInTheDrive) {
    std::string open = Make(PatternDsk(35, 1), "open.dsk");
    std::string locked = Make(PatternDsk(35, 2), "locked.dsk");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    SDrive& drive = Disk6(m).Drive1;
    ASSERT_EQ(Load(drive, open), 0);
    drive.SetProtectSwitch(true);
    EXPECT_EQ(IORdDisk(m, Disk6(m), 0xEE), 0x80) << "the sense switch reports the protection";
    ASSERT_EQ(Load(drive, open), 0);
    EXPECT_EQ(drive.Protect, 1) << "a disk put in later is protected too";
    drive.SetProtectSwitch(false);
    EXPECT_EQ(drive.Protect, 0);
    ASSERT_EQ(Load(drive, locked), 0);
    // Turning the switch on and off again must not clear the protection that comes from the file
    // itself.
    drive.SetProtectSwitch(true);
    drive.SetProtectSwitch(false);
    EXPECT_EQ(drive.Protect, 1) << "the file cannot be written";
}

TEST_F(DiskWriteBackTest, AFailedReplacementLeavesTheFileAndFailsTheEnd) {
    const Bytes a = PatternDsk(35, 1);
    std::string path = Make(a, "disk.dsk");
    LoadChanged(path, PatternDsk(35, 2));
    // The rename that puts the new file in place is made to fail. The hook is global, so it is set
    // back before any check, or later tests would fail to write too.
    platform::ReplaceRename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    int result = Traced([&] { return ClearDisk(m, Disk6(m)); });
    platform::ReplaceRename = ::rename;
    EXPECT_EQ(result, 2);
    EXPECT_NE(trace.find("Disk image not written back: " + path + " cannot be replaced: "),
              std::string::npos)
        << trace;
    EXPECT_EQ(ReadFileBytes(path), a);
}

// A leftover of a write-back or a freeze killed midway (no process holds it) goes when the
// image or the session is next opened.
TEST_F(DiskWriteBackTest, OpeningAnImageOrASessionTakesAwayItsLeftovers) {
    std::string path = Make(PatternDsk(35, 1), "disk.dsk");
    std::string session = dir.File("s.frz");
    // Freezing comes before the leftovers are planted, so that only the opening below can take
    // them away.
    ASSERT_EQ(Traced([&] { return FreezeSession(m, session); }), 0);
    std::string imageLeftover = dir.File(".disk.dsk.tarvelin-tmp.Ab12Cd");
    std::string sessionLeftover = dir.File(".s.frz.tarvelin-tmp.Ab12Cd");
    WriteFileBytes(imageLeftover, Bytes(143360, 0));
    WriteFileBytes(sessionLeftover, Bytes(100, 0));
    // Each opening clears the leftovers of its own file name only: the image's go here, the
    // session's wait for the restore.
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_FALSE(platform::PathExists(imageLeftover));
    EXPECT_TRUE(platform::PathExists(sessionLeftover)) << "another file's";
    ASSERT_EQ(Traced([&] { return RestoreSession(m, session); }), 0);
    EXPECT_FALSE(platform::PathExists(sessionLeftover));
}

} // namespace
