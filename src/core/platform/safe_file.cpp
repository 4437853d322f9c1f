#include "core/platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform/output_file.h"

namespace platform {

int (*ReplaceRename)(const char* from, const char* to) = ::rename;

namespace {

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file creation mask, read without changing it (umask() would, for every thread at once).
mode_t ProcessUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    unsigned mask = 022;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    if (status) std::fclose(status);
    return static_cast<mode_t>(mask & 0777);
}

// The rename becomes lasting with its directory's entry.
void SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What the temporaries of a replacement of the file named `leaf` are called, before the random
// part of mkostemp.
constexpr const char* kTemporaryMark = ".tarvelin-tmp.";
constexpr size_t kRandomPart = 6;

} // namespace

ReplacementFile::ReplacementFile(const std::string& target) : target_(ResolvedTarget(target)) {
    // Only a regular file is replaced: a device, a pipe or a directory stays what it is.
    if (std::string problem = OutputTargetProblem(target_); !problem.empty()) {
        error_ = problem;
        return;
    }
    std::string pattern = DirectoryOf(target_) + "/." + LeafName(target_) + kTemporaryMark +
                          std::string(kRandomPart, 'X');
    lock_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (lock_ < 0) {
        Fail("cannot create a temporary file");
        return;
    }
    temporary_ = pattern;
    // Held while the process lives: a temporary that nobody holds is a leftover, which
    // RemoveStaleTemporaries takes away.
    struct stat made;
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0 || ::fstat(lock_, &made) != 0 || made.st_nlink == 0)
        Fail("cannot hold the temporary file");
    else if (!output_.Open(temporary_, OpenMode::WriteOnly))
        Fail("cannot open the temporary file");
}

ReplacementFile::~ReplacementFile() {
    output_.Close();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (lock_ >= 0) ::close(lock_);
}

void ReplacementFile::Fail(const char* step) {
    if (error_.empty()) error_ = std::string(step) + ": " + std::strerror(errno);
}

void RemoveStaleTemporaries(const std::string& path) {
    std::string target = ResolvedTarget(path);
    std::string directory = DirectoryOf(target), prefix = "." + LeafName(target) + ".";
    DIR* listing = ::opendir(directory.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        // .NAME.tarvelin-tmp.XXXXXX, and those of NAME.N.bak and NAME.recovered beside it.
        std::string name = entry->d_name;
        size_t mark = name.rfind(kTemporaryMark);
        if (name.compare(0, prefix.size(), prefix) != 0 || mark == std::string::npos ||
            mark + std::strlen(kTemporaryMark) + kRandomPart != name.size() ||
            mark + 1 < prefix.size())
            continue;
        std::string leftover = directory + "/" + name;
        int fd = ::open(leftover.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // Only the user's own regular files, and only when no process holds them.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(leftover.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

bool ReplacementFile::Write(const void* data, size_t size) {
    if (!output_.IsOpen()) return false;
    errno = 0;
    if (output_.Write(data, size) == static_cast<int64_t>(size)) return true;
    if (errno == 0) errno = ENOSPC; // a short write without an error: the disk is full
    Fail("cannot write the temporary file");
    return false;
}

bool ReplacementFile::Commit() {
    if (!output_.IsOpen() || !error_.empty()) return false;
    if (std::string problem = OutputTargetProblem(target_); !problem.empty()) {
        error_ = problem; // something else took the file's place meanwhile
        return false;
    }
    struct stat st;
    mode_t mode = 0;
    if (::lstat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        // The owner stays where the process may keep it (the superuser always can).
        if (::fchown(output_.Descriptor(), st.st_uid, st.st_gid) != 0)
            (void)!::fchown(output_.Descriptor(), static_cast<uid_t>(-1), st.st_gid);
    } else {
        mode = 0666 & ~ProcessUmask();
    }
    if (::fchmod(output_.Descriptor(), mode) != 0)
        Fail("cannot set the permissions");
    else if (::fsync(output_.Descriptor()) != 0)
        Fail("cannot flush to the disk");
    if (!error_.empty()) return false;
    output_.Close();
    if (ReplaceRename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("cannot rename the temporary file over the target");
        return false;
    }
    temporary_.clear();
    SyncDirectory(DirectoryOf(target_));
    return true;
}

bool ReplaceFileContent(const std::string& path, const void* data, size_t size,
                        std::string* error) {
    ReplacementFile replacement(path);
    bool written = replacement.Write(data, size) && replacement.Commit();
    if (!written && error) *error = replacement.Error();
    return written;
}

bool CanReplaceFile(const std::string& path) {
    std::string target = ResolvedTarget(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || (st.st_mode & 0222) == 0) return false;
    return ::access(target.c_str(), W_OK) == 0 &&
           ::access(DirectoryOf(target).c_str(), W_OK | X_OK) == 0;
}

} // namespace platform
