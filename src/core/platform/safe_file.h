// Crash-safe file replacement: the new content goes to a temporary file beside the target, is
// flushed to the disk and then renamed over the target, so that the target always holds either
// its old or its whole new content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/files.h"

namespace platform {

// A replacement of the regular file at `target` (or of no file) under way, through a temporary
// file beside it named .NAME.tarvelin-tmp.XXXXXX; anything else at that path (a device, a
// directory) is refused. Write the new content through Output(), then
// Commit(). An uncommitted replacement removes its temporary file and leaves the target alone.
class ReplacementFile {
  public:
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool IsOpen() const { return output_.IsOpen(); }
    File& Output() { return output_; }
    // Appends bytes to the new content; false (with Error()) when not all were written.
    bool Write(const void* data, size_t size);

    // Flushes the temporary file to the disk, gives it the target's permissions and, where it
    // may, its owner (a new file's permissions when there is no target) and renames it over the
    // target. True when the target now
    // holds the new content; false, with Error() telling why, when it is as it was.
    bool Commit();
    const std::string& Error() const { return error_; }

  private:
    void Fail(const char* step);

    std::string target_; // the file replaced: a symbolic link is followed to the file it names
    std::string temporary_;
    int lock_ = -1; // the temporary's first descriptor, locked while the replacement lasts
    File output_;
    std::string error_;
};

// Removes the temporaries that replacements of the file at path (and of its NAME.N.bak and
// NAME.recovered) left beside it, named .NAME.tarvelin-tmp.XXXXXX, when no process holds them:
// those of a process killed in a replacement.
void RemoveStaleTemporaries(const std::string& path);

// Replaces the file's content with `size` bytes: true when written, else false with the reason
// in *error.
bool ReplaceFileContent(const std::string& path, const void* data, size_t size, std::string* error);

// Whether a write-back to the file can succeed: the file is writable (some write permission bit
// set, on a writable file system) and so is its directory, where the replacement is made.
bool CanReplaceFile(const std::string& path);

// The rename of the replacement's last step; tests put in one that fails.
extern int (*ReplaceRename)(const char* from, const char* to);

} // namespace platform
