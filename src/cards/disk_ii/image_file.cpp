#include "cards/disk_ii/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>

#include "cards/disk_ii/disk.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

bool ReadImageBytes(platform::File& file, uint8_t* buffer, int64_t size) {
    int64_t got = file.ReadAt(0, buffer, static_cast<size_t>(size));
    if (got == size) return true;
    platform::Trace("Disk image read short: %" PRId64 " of %" PRId64 " bytes\n", got < 0 ? 0 : got,
                    size);
    return false;
}

int ReportNoMemoryFor(const std::string& path) {
    platform::Trace("Erreur alloc \n");
    platform::ShowAlert("Disk", "There is not enough memory to load the disk image " + path + ".",
                        "Too bad");
    return 1;
}

const int64_t MaxImageFileBytes = std::max(int64_t{DskMaxTracks} * DskTrackBytes, NibImageBytes);

std::string OpenImageFile(platform::File& file, const std::string& path) {
    std::string problem = file.OpenToRead(path, MaxImageFileBytes);
    if (!problem.empty() && errno == EFBIG)
        return problem + " (a Disk II image has at most " + std::to_string(DskMaxTracks) +
               " tracks: " + std::to_string(int64_t{DskMaxTracks} * DskTrackBytes) +
               " bytes as DSK, " + std::to_string(NibImageBytes) + " as NIB)";
    if (problem.empty() && ImageKindOfSize(file.Size()) == NoImage) {
        problem = std::to_string(file.Size()) + " bytes, the size of no disk image kind";
        file.Close();
    }
    return problem;
}

std::string ImageFileProblem(const std::string& path) {
    platform::File file;
    return OpenImageFile(file, path);
}
