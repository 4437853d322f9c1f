/*
 * Wraps POSIX descriptors and path queries for the rest of the program. File owns one descriptor,
 * and its four transfer calls run through Complete, which hides interrupted and partial system
 * calls; writes also pass through the replaceable SystemWrite pointer. Reading a whole file goes
 * through OpenToRead, which refuses what is not a regular file or is too long, before memory is
 * set aside for it. Failures come back as -1, false or a text, depending on the call.
 */
#include "core/platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Repeats a read or write call until all bytes moved, the end was met, or an error came.
template <typename Step> int64_t Complete(size_t count, Step step) {
    // Bytes already moved win over a later error: if 100 of 300 bytes were written when the disk
    // fills, the result is 100, and -1 comes only when nothing moved. Callers must therefore
    // compare the result with the count they asked for.
    size_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0) {
            // A signal arrived before anything was transferred, so the same step is simply
            // repeated.
            if (errno == EINTR) continue;
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

ssize_t WriteThroughSystem(int fd, const void* data, size_t size, int64_t offset) {
    return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
}

} // namespace

ssize_t (*SystemWrite)(int fd, const void* data, size_t size, int64_t offset) = WriteThroughSystem;

std::string NotRegularFile(unsigned mode) {
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a file";
    return std::string("not a regular file: ") + kind;
}

std::string File::OpenToRead(const std::string& path, int64_t maxBytes) {
    // The old descriptor is given up first, so after a failure the File is closed rather than
    // still on its former file.
    Close();
    // Looked at first, so that nothing but a regular file is opened at all (the open of a tape
    // device rewinds it); the open itself does not wait, should a FIFO take the file's place.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return NotRegularFile(st.st_mode);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    // Type and size are checked again on the descriptor, because the path may name another file by
    // now than it did at the stat above.
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = NotRegularFile(st.st_mode);
    } else if (st.st_size > maxBytes) {
        // The limit is inclusive: a file of exactly maxBytes is accepted.
        errno = EFBIG;
        problem = std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        problem = std::strerror(errno);
    }
    // Closing the descriptor may change errno, and callers read the cause from it, so it is saved
    // here and restored below.
    int cause = errno;
    if (problem.empty())
        fd_ = fd;
    else
        ::close(fd);
    errno = cause;
    return problem;
}

std::string ReadWholeRegularFile(const std::string& path, int64_t maxBytes,
                                 std::vector<uint8_t>* content) {
    File file;
    if (std::string problem = file.OpenToRead(path, maxBytes); !problem.empty()) return problem;
    content->resize(static_cast<size_t>(file.Size()));
    int64_t got = file.ReadAt(0, content->data(), content->size());
    if (got < 0) return std::strerror(errno);
    // The file may shrink between taking its size and reading it. Bytes added after the size was
    // taken are not read, and an empty file succeeds with empty content.
    if (got != static_cast<int64_t>(content->size())) return "cut short while it was read";
    return "";
}

std::string MakeDirectories(const std::string& path, unsigned mode) {
    struct stat st;
    // An existing directory ends the recursion, which climbs towards the root until it meets one.
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? "" : path + ": " + std::strerror(ENOTDIR);
    // Trailing slashes are skipped before the parent is cut off: for "/a/b/" the search starts at
    // the "b" and finds the slash before it, giving "/a". A slash at position 0 means the parent
    // is the root, which needs no creating.
    auto slash = path.find_last_of('/', path.find_last_not_of('/'));
    if (slash != std::string::npos && slash > 0)
        if (std::string problem = MakeDirectories(path.substr(0, slash), mode); !problem.empty())
            return problem;
    // EEXIST is accepted because another process may create the directory after the stat above.
    // The process umask still narrows the mode.
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return path + ": " + std::strerror(errno);
    return "";
}

bool File::Open(const std::string& path, OpenMode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::WriteOnly: flags |= O_WRONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateWrite: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::CreateWriteTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    }
    // The permission bits matter only when O_CREAT makes a new file, and the umask reduces them.
    fd_ = ::open(path.c_str(), flags, 0666);
    return fd_ >= 0;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second Close, such as the destructor's, do nothing.
    fd_ = -1;
}

int64_t File::Read(void* buffer, size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    // Continues at the file's own position, which each system call moves on, so only the buffer
    // pointer needs adjusting by the bytes done.
    return Complete(count, [&](size_t done) { return ::read(fd_, bytes + done, count - done); });
}

int64_t File::Write(const void* buffer, size_t count) {
    auto* bytes = static_cast<const char*>(buffer);
    return Complete(count,
                    [&](size_t done) { return SystemWrite(fd_, bytes + done, count - done, -1); });
}

int64_t File::ReadAt(int64_t offset, void* buffer, size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    // Leaves the file's own position alone, so the offset must advance with the buffer on each
    // repeat.
    return Complete(count, [&](size_t done) {
        return ::pread(fd_, bytes + done, count - done, offset + static_cast<off_t>(done));
    });
}

int64_t File::WriteAt(int64_t offset, const void* buffer, size_t count) {
    auto* bytes = static_cast<const char*>(buffer);
    // The offset must not be negative, since SystemWrite takes a negative one to mean the current
    // position.
    return Complete(count, [&](size_t done) {
        return SystemWrite(fd_, bytes + done, count - done, offset + static_cast<int64_t>(done));
    });
}

int64_t File::Seek(int64_t offset) {
    return ::lseek(fd_, offset, SEEK_SET);
}

int64_t File::Position() const {
    return ::lseek(fd_, 0, SEEK_CUR);
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool PathExists(const std::string& path) {
    struct stat st;
    // Uses lstat, so a symbolic link counts as present even when its target is missing.
    return ::lstat(path.c_str(), &st) == 0;
}

int64_t FileModifiedNs(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    // The seconds are made 64-bit before multiplying, so the product is not computed in a narrower
    // type.
    return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

std::string LeafName(const std::string& path) {
    auto slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // Without this case an empty directory would turn a relative name into one at the root.
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string FullPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error) return path;
    // Only the parent directory is resolved, so a link keeps its own name. Components that do not
    // exist are tolerated, and if resolving fails the unresolved absolute path is returned.
    fs::path directory = fs::weakly_canonical(absolute.parent_path(), error);
    if (error) return absolute.string();
    return (directory / absolute.filename()).string();
}

int TakeFileLock(const std::string& path, bool* heldElsewhere) {
    *heldElsewhere = false;
    // Opened without waiting (a FIFO is no image), never as the controlling terminal.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The lock belongs to this open descriptor and lasts until it is closed, so the caller must
    // keep it. LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    *heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
}

void ReleaseFileLock(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace platform
