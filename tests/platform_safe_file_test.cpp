// Crash-safe replacement of files: the target holds its old or its whole new content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/safe_file.h"
#include "test_support.h"

namespace {

// The size passed is a byte count because an element is one byte.
bool Replace(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return platform::ReplaceFileContent(path, bytes.data(), bytes.size(), error);
}

// Length and fill both differ, so a target holding a cut-off, padded or mixed content equals
// neither vector.
const std::vector<uint8_t> kOld(100, 0x11), kNew(300, 0x22);

TEST(SafeFileTest, ReplacesTheContentKeepingPermissionsAndLinks) {
    TempDir dir;
    std::string path = dir.File("target");
    WriteFileBytes(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string link = dir.File("link");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    std::string error;
    // The replacement goes through the link. Renaming a new file onto the link itself would leave
    // the target with kOld and turn the link into a regular file; the content check and the lstat
    // below would show it.
    ASSERT_TRUE(Replace(link, kNew, &error)) << error;
    EXPECT_EQ(ReadFileBytes(path), kNew);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link names the replaced file";
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(DirectoryNames(dir.path()).size(), 2u) << "no temporary file left";

    if (geteuid() == 0) { // only the superuser can give a file to someone else
        // Files this process creates belong to user 0, so finding 4321 afterwards shows that the
        // ownership was carried over.
        ASSERT_EQ(chown(path.c_str(), 4321, 4321), 0);
        ASSERT_TRUE(Replace(path, kOld, &error)) << error;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << "the owner stays";
        EXPECT_EQ(st.st_gid, 4321u);
    }

    std::string fresh = dir.File("fresh");
    ASSERT_TRUE(Replace(fresh, kNew, &error)) << error;
    EXPECT_EQ(ReadFileBytes(fresh), kNew);
    // umask can be read only by setting a new one, so it is set to 0 and put back at once. With a
    // mask of 022 the expected mode is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file's permissions";
}

TEST(SafeFileTest, AFailedStepLeavesTheTargetAsItWas) {
    TempDir dir;
    std::string path = dir.File("target");
    WriteFileBytes(path, kOld);
    std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        bool renameFails;
        const char* error;
    } cases[] = {
        {"the rename fails", path, true, "cannot rename"},
        {"a pipe", fifo, false, "not a regular file"},
        {"a directory", dir.path(), false, "Is a directory"},
        {"no such directory", dir.File("missing/target"), false, "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ReplaceRename is an assignable pointer, so a lambda without captures can take the place
        // of rename and fail as the system call does, with -1 and errno.
        if (c.renameFails)
            platform::ReplaceRename = [](const char*, const char*) {
                errno = EIO;
                return -1;
            };
        std::string error;
        EXPECT_FALSE(Replace(c.path, kNew, &error));
        // Put back before the checks, because later cases and tests in this process go through the
        // same pointer.
        platform::ReplaceRename = ::rename;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(ReadFileBytes(path), kOld);
        EXPECT_EQ(DirectoryNames(dir.path()).size(), 2u) << "no temporary file left";
    }
}

TEST(SafeFileTest, AFileWithoutWritePermissionCannotBeReplaced) {
    TempDir dir;
    std::string path = dir.File("target");
    WriteFileBytes(path, kOld);
    EXPECT_TRUE(platform::CanReplaceFile(path));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The system's own access check lets the superuser write whatever the mode, so false has to
    // come from the permission bits.
    EXPECT_FALSE(platform::CanReplaceFile(path)) << "also for the superuser";
    EXPECT_FALSE(platform::CanReplaceFile(dir.File("missing")));
}

// .t.dsk.tarvelin-tmp. and the six characters of mkostemp.
bool IsTemporaryOfTarget(const std::string& name) {
    // The prefix has 20 characters and mkostemp fills in 6, which makes 26.
    return name.starts_with(".t.dsk.tarvelin-tmp.") && name.size() == 26;
}

// A process killed while it replaces a file leaves its temporary, named for what it is; the next
// look beside the file takes away the leftovers that no process holds, and nothing else.
TEST(SafeFileTest, LeftoverTemporariesNoProcessHoldsAreRemoved) {
    TempDir dir;
    std::string target = dir.File("t.dsk");
    WriteFileBytes(target, kOld);
    for (int kill = 0; kill < 3; kill++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::ReplacementFile replacement(target);
            replacement.Write(kNew.data(), kNew.size());
            // SIGKILL runs no destructor, so the temporary stays behind, and the child does not go
            // on into the test's remaining lines.
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> kept = {
        ".t.dsk.abcdef",                   // an earlier build's name: maybe the user's
        ".t.dsk.tarvelin-tmp.abcdefg",     // not the length of ours
        "t.dsk.tarvelin-tmp.abcdef",       // not hidden
        ".other.dsk.tarvelin-tmp.abcdef"}; // beside another file
    for (const std::string& name : kept)
        WriteFileBytes(dir.File(name), {1});
    WriteFileBytes(dir.File(".t.dsk.1.bak.tarvelin-tmp.abcdef"), {2}); // a backup's, left over
    platform::ReplacementFile live(target); // held by this process: not a leftover
    ASSERT_TRUE(live.IsOpen()) << live.Error();
    std::vector<std::string> names = DirectoryNames(dir.path());
    // One target, three leftovers, four kept names, the backup's leftover and the live temporary:
    // 10 names. Opening the live one must therefore not have removed the leftovers.
    EXPECT_EQ(names.size(), 1 + 3 + kept.size() + 1 + 1);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), IsTemporaryOfTarget), 3 + 1)
        << "the temporaries say what they are";

    platform::RemoveStaleTemporaries(target);
    names = DirectoryNames(dir.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("t.dsk");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(names.size(), expected.size() + 1);
    // mkostemp chooses the suffix, so the live temporary is taken out by its pattern; the sorted
    // rest must equal the kept names and the target.
    names.erase(std::find_if(names.begin(), names.end(), IsTemporaryOfTarget));
    EXPECT_EQ(names, expected) << "the live one stays";
    EXPECT_TRUE(live.Write(kNew.data(), kNew.size()) && live.Commit()) << live.Error();
    EXPECT_EQ(ReadFileBytes(target), kNew);
}

} // namespace
