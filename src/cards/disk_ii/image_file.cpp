#include "cards/disk_ii/image_file.h"

#include <cinttypes>

#include "cards/disk_ii/disk.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

bool ReadImageBytes(platform::File& file, uint8_t* buffer, int64_t size) {
    int64_t got = file.ReadAt(0, buffer, static_cast<size_t>(size));
    if (got == size) return true;
    platform::Trace("Disk image read short: %" PRId64 " of %" PRId64 " bytes\n", got < 0 ? 0 : got,
                    size);
    return false;
}
