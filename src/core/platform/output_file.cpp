/*
 * Resolves and checks where an output may go, then keeps a log open there. Open runs
 * ResolvedTarget and OutputTargetProblem before it touches the file, and hands the descriptor to
 * file_ only after every check has passed. Write gathers text and Flush empties it into the file;
 * Open, Write and Close hold lock_ while they use that state. The first failure stays in error_
 * and stops further writes until the next Open.
 */
#include "core/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string ResolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    // A dangling link also ends here unresolved, so OutputTargetProblem still sees the link
    // itself.
    return path; // not there yet
}

std::string OutputTargetProblem(const std::string& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0)
        return errno == ENOENT ? "" : std::strerror(errno); // a new file
    if (S_ISLNK(st.st_mode)) {
        // lstat succeeded, so errno has to be set for callers that read the cause there.
        errno = ENOENT;
        return "a symbolic link to nothing";
    }
    return S_ISREG(st.st_mode) ? "" : NotRegularFile(st.st_mode);
}

std::string LogFile::Open(const std::string& path, size_t bufferBytes) {
    // Close takes lock_ itself and the mutex is not recursive, so this must come before the guard.
    Close();
    std::lock_guard guard(lock_);
    error_.clear();
    std::string target = ResolvedTarget(path);
    if (std::string problem = OutputTargetProblem(target); !problem.empty()) return problem;
    // Should something else take the file's place meanwhile, the open neither follows a link
    // nor waits on a FIFO, and the descriptor's file is looked at again before anything is
    // written or emptied.
    int fd = ::open(target.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = NotRegularFile(st.st_mode);
    else if (::ftruncate(fd, 0) != 0 ||
             ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = std::strerror(errno);
    if (!problem.empty()) {
        // close() may overwrite errno.
        int cause = errno;
        ::close(fd);
        errno = cause;
        return problem;
    }
    file_.Adopt(fd);
    bufferBytes_ = bufferBytes;
    gathered_.reserve(bufferBytes);
    return "";
}

bool LogFile::Write(std::string_view text) {
    std::lock_guard guard(lock_);
    if (!file_.IsOpen() || !error_.empty()) return false;
    gathered_ += text;
    // With bufferBytes_ 4096, 4000 gathered bytes wait; 100 more make 4100, and all go out
    // together. With 0 the comparison is never true, so each call flushes.
    return gathered_.size() < bufferBytes_ || Flush();
}

bool LogFile::Flush() {
    // Cleared so that an old errno is not taken for the cause of a short write.
    errno = 0;
    if (!gathered_.empty() &&
        file_.Write(gathered_.data(), gathered_.size()) != static_cast<int64_t>(gathered_.size())) {
        error_ = std::strerror(errno ? errno : ENOSPC); // a short write without an error: full
        gathered_.clear();
        return false;
    }
    gathered_.clear();
    return true;
}

bool LogFile::Close() {
    std::lock_guard guard(lock_);
    if (!file_.IsOpen()) return error_.empty();
    if (error_.empty()) Flush();
    // An earlier write error is kept over one from close().
    if (::close(file_.Release()) != 0 && error_.empty()) error_ = std::strerror(errno);
    return error_.empty();
}

} // namespace platform
