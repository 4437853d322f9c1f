// Plain files: open, sequential and positioned reads and writes, seek and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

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
