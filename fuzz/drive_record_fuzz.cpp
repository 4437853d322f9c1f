// libFuzzer target for one drive record. A track image is hundreds of kilobytes, too large for
// mutations to reach the fields around it, so the input leaves it out: the fixed fields and the
// image size come from the input, the image itself is filled in here, and the rest of the input
// follows it (the list).
#include <cstring>
#include <memory>
#include <vector>

#include "core/machine/machine.h"
#include "core/platform/files.h"
#include "core/session/session.h"
#include "fuzz_support.h"

namespace {
constexpr size_t kFixedPart = 26, kHasImageAt = 19;
constexpr uint32_t kLargestImage = 255 * DskTrackLength;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kFixedPart) return 0;
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    std::vector<uint8_t> record(data, data + kFixedPart);
    size_t rest = kFixedPart;
    if (data[kHasImageAt] && size >= kFixedPart + 4) {
        uint32_t imageSize = 0;
        std::memcpy(&imageSize, data + kFixedPart, 4); // little-endian host
        record.insert(record.end(), data + kFixedPart, data + kFixedPart + 4);
        if (imageSize <= kLargestImage) record.resize(record.size() + imageSize, 0x96);
        rest += 4;
    }
    record.insert(record.end(), data + rest, data + size);

    platform::File file(fuzz_support::WriteInput(m, record.data(), record.size()),
                        platform::OpenMode::ReadOnly);
    SDrive* drive = data[0] == 2 ? &m.disk.Drive2 : &m.disk.Drive1;
    DegelDiskDrive(&file, drive, file.Size());
    fuzz_support::ExerciseAndDropDrives(m);
    return 0;
}
