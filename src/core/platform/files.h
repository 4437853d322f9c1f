// Plain files: open, sequential and positioned reads and writes, seek and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

enum class OpenMode {
    ReadOnly,
    WriteOnly,           // existing file, no truncation
    ReadWrite,           // existing file
    CreateWrite,         // create the file when missing, no truncation
    CreateWriteTruncate, // create or empty the file
};

class File {
  public:
    File() = default;
    File(const std::string& path, OpenMode mode) { Open(path, mode); }
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, OpenMode mode);
    // Opens a file to read it without ever waiting on the open or the reads: only a regular file
    // (a symbolic link is followed) of at most maxBytes bytes is opened. Empty when open, else
    // why not: the system's words, "not a regular file: a FIFO" (or a device, a socket), or
    // "N bytes, more than M"; errno then holds the cause (the system's, EISDIR for a directory,
    // EINVAL for another file that is not regular, EFBIG for one too long).
    std::string OpenToRead(const std::string& path, int64_t maxBytes);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Takes over an open descriptor, closing the one it had.
    void Adopt(int fd) {
        Close();
        fd_ = fd;
    }
    // Hands the open descriptor over to the caller; the File is then closed.
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // Each returns the count of bytes moved, or -1 on an error.
    int64_t Read(void* buffer, size_t count);
    int64_t Write(const void* buffer, size_t count);
    int64_t ReadAt(int64_t offset, void* buffer, size_t count);
    int64_t WriteAt(int64_t offset, const void* buffer, size_t count);
    int64_t Seek(int64_t offset); // from the start; returns the new position or -1
    int64_t Position() const;     // the current offset, or -1
    int64_t Size() const;         // -1 when unknown

  private:
    int fd_ = -1;
};

// The system's write under every File write (offset -1: at the file's position, else pwrite's);
// tests put in one that fails, as a full disk does.
extern ssize_t (*SystemWrite)(int fd, const void* data, size_t size, int64_t offset);

// Why a file of this type (st_mode) is no regular file: "not a regular file: a FIFO" (or a
// device, a socket), the system's words for a directory; errno is set to EISDIR for a
// directory, else EINVAL.
std::string NotRegularFile(unsigned mode);

// The whole content of a file opened as OpenToRead opens it: empty when read, else why not.
std::string ReadWholeRegularFile(const std::string& path, int64_t maxBytes,
                                 std::vector<uint8_t>* content);

// Creates the directory and those above it that are missing, each with `mode`; empty when the
// directory is there, else why not.
std::string MakeDirectories(const std::string& path, unsigned mode);

// The modification time of the file at path (a symbolic link is followed), in nanoseconds since
// the epoch; -1 when there is none.
int64_t FileModifiedNs(const std::string& path);

// An advisory lock (flock) on the file at path, that no other open of the file (in this program
// or another) can take meanwhile: the descriptor that holds it, or -1. *heldElsewhere tells
// whether another holds it (otherwise the file could not be opened or locked at all).
int TakeFileLock(const std::string& path, bool* heldElsewhere);
// Gives the lock up (nothing when fd is -1).
void ReleaseFileLock(int fd);

// Whether anything (a file, a directory, a link) is at path.
bool PathExists(const std::string& path);

// Size of the file at path, or -1 when it cannot be obtained.
int64_t FileSize(const std::string& path);

// The final component of a path ("disk.dsk" of "/a/b/disk.dsk").
std::string LeafName(const std::string& path);

// The path joined with a name inside it.
std::string JoinPath(const std::string& directory, const std::string& name);

// The absolute path of the entry at path: the directory it lies in resolved, the entry itself
// not followed when it is a link. Path itself when it cannot be made absolute.
std::string FullPath(const std::string& path);

} // namespace platform
