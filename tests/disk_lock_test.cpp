// One writer per image: the drive that loads an image holds an advisory lock on its file; any
// other drive or program that loads it meanwhile gets it write-protected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/platform/files.h"
#include "disk_controller.h"
#include "disk_fixtures.h"

namespace {

using DiskLockTest = DiskTest;

bool HeldByAnother(const std::string& path) {
    bool elsewhere = false;
    platform::ReleaseFileLock(platform::TakeFileLock(path, &elsewhere));
    return elsewhere;
}

TEST_F(DiskLockTest, SecondDriveOfTheSameImageIsWriteProtected) {
    std::string path = Make(PatternDsk(35, 1));
    ASSERT_EQ(Load(Disk6(m).Drive1, path), 0);
    EXPECT_EQ(Disk6(m).Drive1.Protect, 0);
    EXPECT_TRUE(HeldByAnother(path));
    testing::internal::CaptureStderr();
    ASSERT_EQ(Load(Disk6(m).Drive2, path), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Disk6(m).Drive2.HeldElsewhere, 1);
    EXPECT_EQ(Disk6(m).Drive2.Protect, 1);
    EXPECT_EQ(err, "Disk image " + path +
                       " is in use by another program or drive: loaded write-protected\n");
    // Once the first drive lets go, the image is free again.
    ASSERT_EQ(Close(Disk6(m).Drive1, path), 0);
    EXPECT_FALSE(HeldByAnother(path)) << "the second drive took no lock";
    ASSERT_EQ(Load(Disk6(m).Drive2, path), 0);
    EXPECT_EQ(Disk6(m).Drive2.Protect, 0);
}

// A write-back replaces the file: the lock goes with it to the new file.
TEST_F(DiskLockTest, LockFollowsTheFileAcrossWriteBacks) {
    std::string path = Make(PatternNib(2), "disk.nib");
    SDrive& d = Disk6(m).Drive1;
    d.Playlist = {path};
    d.PlaylistSize = 1;
    ASSERT_EQ(Load(d, path), 0);
    WriteNibbles(2);
    ASSERT_NE(d.NibbleWrites, d.FlushedWrites);
    std::vector<uint8_t> before = ReadFileBytes(path);
    Traced([&] {
        FlushChangedDrives(m, Disk6(m));
        WaitForDiskWrites(m);
        return 0;
    });
    ASSERT_NE(ReadFileBytes(path), before) << "written back";
    EXPECT_TRUE(HeldByAnother(path));
}

// A program that finds the image held says so on standard error, and the image stays as it was.
TEST_F(DiskLockTest, RunnerOnAHeldImageSaysItIsWriteProtected) {
    std::string path = Make(PatternDsk(35, 3));
    bool elsewhere = false;
    int fd = platform::TakeFileLock(path, &elsewhere);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> before = ReadFileBytes(path);
    RunResult run = RunRunner({"--disk1", path, "--run", "0.1"});
    platform::ReleaseFileLock(fd);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Disk image " + platform::FullPath(path) +
                           " is in use by another program or drive: loaded write-protected\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFileBytes(path), before);
}

} // namespace
