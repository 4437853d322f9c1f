/*
 * Builds the alert text in order: the missing file first, then the image's own fault.
 */
#include "window/disk_file_problem.h"

#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/platform/files.h"

std::string DiskFileProblem(const std::string& path) {
    std::string full = platform::FullPath(path);
    if (!platform::PathExists(path)) return full + ": no such file.";
    std::string problem = ImageFileProblem(path);
    // An empty result also covers volumes that fail the image check.
    if (problem.empty() || IsHardDiskVolume(path)) return "";
    return full + " is not a disk image (" + ImageKindNames() + "): " + problem + ".";
}
