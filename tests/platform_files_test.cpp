// Opening files to read them: only regular files of a bounded size, and never a wait.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/platform/files.h"
#include "test_support.h"

namespace {

// A unix socket bound at path, closed with the scope.
class BoundSocket {
  public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // string::copy adds no terminator; the zeroed struct and the byte held back supply it. A
        // path too long for sun_path would be cut short, so the temporary directory's path has to
        // stay short.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    // Closing the descriptor leaves the socket's entry in the file system.
    ~BoundSocket() { ::close(fd_); }

  private:
    int fd_;
};

TEST(PlatformFilesTest, OnlyRegularFilesWithinTheBoundAreOpened) {
    TempDir dir;
    WriteFileBytes(dir.File("ten"), std::vector<uint8_t>(10, 7));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("dir").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("ten").c_str(), dir.File("link").c_str()), 0);
    // Links are judged by their target: "link" reaches a regular file and opens, while this one
    // reaches a device and is refused.
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("fifo").c_str(), dir.File("fifo-link").c_str()), 0);
    // Declared after dir, so the socket is closed before the directory object is destroyed.
    BoundSocket socket(dir.File("socket"));
    struct Case {
        const char* name;
        // The limit is inclusive: the ten-byte file opens with 10 and is refused with 9.
        int64_t maxBytes;
        std::string problem; // empty: opened
    };
    const Case cases[] = {
        {"ten", 10, ""},
        {"ten", 9, "10 bytes, more than 9"},
        {"link", 10, ""},
        {"fifo", 10, "not a regular file: a FIFO"}, // a blocking open would wait for a writer
        {"fifo-link", 10, "not a regular file: a FIFO"},
        {"zero", 10, "not a regular file: a character device"},
        {"socket", 10, "not a regular file: a socket"},
        {"dir", 10, "Is a directory"},
        {"missing", 10, "No such file or directory"},
    };
    // A new File for each case keeps an earlier successful open from affecting IsOpen in a later
    // one.
    for (const Case& c : cases) {
        platform::File file;
        EXPECT_EQ(file.OpenToRead(dir.File(c.name), c.maxBytes), c.problem) << c.name;
        EXPECT_EQ(file.IsOpen(), c.problem.empty()) << c.name;
    }
}

TEST(PlatformFilesTest, AnOpenedFileReadsAsAnyOther) {
    TempDir dir;
    WriteFileBytes(dir.File("f"), {1, 2, 3});
    platform::File file;
    ASSERT_EQ(file.OpenToRead(dir.File("f"), 3), "");
    uint8_t bytes[4] = {};
    // The buffer is one byte larger than the file, so the result must be the count actually read,
    // 3, and not the size requested.
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 3);
    EXPECT_EQ(bytes[2], 3);
    std::vector<uint8_t> content;
    EXPECT_EQ(platform::ReadWholeRegularFile(dir.File("f"), 3, &content), "");
    EXPECT_EQ(content, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(platform::ReadWholeRegularFile(dir.File("f"), 2, &content), "3 bytes, more than 2");
}

TEST(PlatformFilesTest, MissingDirectoriesAreCreatedPrivate) {
    TempDir dir;
    WriteFileBytes(dir.File("file"), {1});
    // None of the three levels exists yet, so one call has to create a, then a/b, then a/b/c; the
    // trailing slash passed below must not cause an error.
    std::string nested = dir.File("a/b/c");
    EXPECT_EQ(platform::MakeDirectories(nested + "/", 0700), "");
    for (const std::string& made : {dir.File("a"), dir.File("a/b"), nested}) {
        struct stat st;
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // The mode applies to the intermediate directories too, not just the last one. The mask
        // drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(platform::MakeDirectories(nested, 0700), "") << "already there";
    // The error names the component that blocked the path, "file", and not the full path
    // requested.
    EXPECT_EQ(platform::MakeDirectories(dir.File("file/sub"), 0700),
              dir.File("file") + ": Not a directory");
}

} // namespace
