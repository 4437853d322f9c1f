// Where every file the programs write is opened. An output is a regular file, new or existing:
// anything else at its path (a device, a FIFO, a socket, a directory, a dangling link) is
// refused at once, without being opened, waited on, replaced or removed. Whole files (pictures,
// recordings, sessions, settings, disk images) are written through a temporary beside the
// target and renamed over it (ReplacementFile, safe_file.h), so that a failed write leaves the
// old file as it was; logs that grow while the program runs are written in place (LogFile), so
// that what they hold before an abnormal end stays.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "core/platform/files.h"

namespace platform {

// The file a write to path lands in: a symbolic link is followed; path itself when nothing is
// there yet.
std::string ResolvedTarget(const std::string& path);

// Why no output can be written at target (as ResolvedTarget gives it), looked at without
// opening it: "" when nothing is there or a regular file is, else the reason.
std::string OutputTargetProblem(const std::string& target);

// A log: the regular file at a path, created or emptied, that lines are appended to as the
// program runs. Safe to write from several threads.
class LogFile {
  public:
    LogFile() = default;
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the log at path; "" when open, else why not (and nothing at path was touched).
    // With bufferBytes 0 each Write goes to the file at once; else text is gathered up to that
    // many bytes first.
    std::string Open(const std::string& path, size_t bufferBytes);
    bool IsOpen() const { return file_.IsOpen(); }

    // Appends text: false once a write has failed (Error() tells why); later text is dropped.
    bool Write(std::string_view text);
    // Writes what is gathered and closes the file: false when any text was lost, with Error().
    bool Close();
    const std::string& Error() const { return error_; }

  private:
    bool Flush(); // with lock_ held
    std::mutex lock_;
    File file_;
    std::string gathered_;
    size_t bufferBytes_ = 0;
    std::string error_;
};

} // namespace platform
