// libFuzzer target for one drive record. A track image is hundreds of kilobytes, too large for
// mutations to reach the fields around it, so the input leaves it out: the fixed fields and the
// image size come from the input, the image itself is filled in here, and the rest of the input
// follows it (the list). A record taken into the drive is written again as the drive now is,
// and what is written must be taken too.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/drive_record.h"
#include "core/machine/machine.h"
#include "fuzz_support.h"

namespace {
constexpr size_t kFixedPart = 26, kHasImageAt = 19;
constexpr uint32_t kLargestImage = 255 * DskTrackLength;

bool Read(const std::vector<uint8_t>& bytes, int number, DriveRecord& record) {
    StateReader in{bytes};
    return ReadDriveRecord(in, number, record);
}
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

    SDrive* drive = data[0] == 2 ? &Disk6(m).Drive2 : &Disk6(m).Drive1;
    DriveRecord taken;
    if (Read(record, drive->Number, taken)) {
        PutDriveRecord(*drive, taken);
        SessionBytes again;
        FreezeDrive(again, *drive);
        DriveRecord retaken;
        if (!Read(again, drive->Number, retaken)) std::abort();
    }
    fuzz_support::ExerciseAndDropDrives(m);
    return 0;
}
