// libFuzzer target: the DSK and NIB loaders, the controller on what they loaded, and the
// write-back of the changed image. The first byte picks the file size (a DSK of 35 to 40 tracks
// or a NIB), which the loaders require; the rest of the input is the file, padded with $FF. A
// file of such a size that begins as another kind does (a WOZ or 2MG header) is read as that
// kind, which may refuse it; every other one is a DSK or NIB image and must load.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    int choice = data[0] % 7;
    size_t fileSize = choice == 6 ? static_cast<size_t>(NibImageBytes)
                                  : static_cast<size_t>(35 + choice) * DskTrackBytes;
    std::vector<uint8_t> file(data + 1, data + std::min(size, fileSize + 1));
    file.resize(fileSize, 0xFF);
    // A file of its own: the write-back replaces it, which the shared scratch file must not be.
    static std::string path = fuzz_support::WriteInput(m, nullptr, 0) + ".image";
    if (!platform::ReplaceFileContent(path, file.data(), file.size(), nullptr)) std::abort();
    m.diskSettings.sectorOrder = data[0] & 0x80 ? 1 : 0;
    int32_t kind = fuzz_support::KindOfFile(path);
    if (kind == NoImage) std::abort(); // the size alone makes it an image
    int loaded = Disk6(m).Drive1.ReadImage(m, path);
    if ((kind == DskImage || kind == NibImage) && loaded != 0) std::abort();
    if (loaded != 0) return 0;
    if (Disk6(m).Drive1.ImageKind != kind) std::abort();
    // Nibbles stored and the image written back over the input file.
    IORdDisk(m, Disk6(m), 0xEA);
    IORdDisk(m, Disk6(m), 0xE9);
    IORdDisk(m, Disk6(m), 0xEF);
    for (size_t i = 1; i < size && i < 64; i++) {
        IOWrDisk(m, Disk6(m), 0xED, data[i]);
        IORdDisk(m, Disk6(m), 0xEC);
    }
    IORdDisk(m, Disk6(m), 0xEE);
    IORdDisk(m, Disk6(m), 0xE8);
    Disk6(m).Drive1.CloseImage(m, &path);
    Disk6(m).Drive1.Init(1);
    return 0;
}
