// What the window says of a file that cannot go into a drive.
#pragma once

#include <string>

// The alert's text for a file a drive cannot take ("PATH: no such file.", "PATH is not a disk
// image (WOZ, ...): REASON."); empty for a disk image, and for a ProDOS volume that goes to the
// hard disk instead (which has its own alert).
std::string DiskFileProblem(const std::string& path);
