// libFuzzer target: D13 images. The input is the start of a 116,480-byte file (the rest repeats
// it), which must load and, turned into 5-and-3 nibble tracks, read back as the same bytes;
// unless it begins as another kind does (a WOZ or 2MG header), which is read as that kind.
// Then nibbles from the input are written under the head and the image written back over the
// scratch file, which must load again.
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    std::vector<uint8_t> file(D13ImageBytes);
    for (size_t i = 0; i < file.size(); i++)
        file[i] = data[i % size];
    static std::string path = fuzz_support::WriteInput(m, nullptr, 0) + ".d13";
    if (!platform::ReplaceFileContent(path, file.data(), file.size(), nullptr)) std::abort();
    SDrive& drive = Disk6(m).Drive1;
    if (fuzz_support::KindOfFile(path) != D13Image) {
        drive.ReadImage(m, path);
        drive.Init(1);
        return 0;
    }
    if (drive.ReadImage(m, path) != 0 || drive.ImageKind != D13Image) std::abort();
    if (D13FileContent(CopyImage(drive, path), false) != file) std::abort();

    drive.Protect = 0;
    IORdDisk(m, Disk6(m), 0xEA);
    IORdDisk(m, Disk6(m), 0xE9); // motor on
    for (size_t i = 0; i < size && i < 400; i++)
        IORdDisk(m, Disk6(m), 0xEC); // the head moves on
    IORdDisk(m, Disk6(m), 0xEF);     // write mode
    for (size_t i = 0; i < size && i < 4096; i++) {
        IOWrDisk(m, Disk6(m), 0xED, data[i] | 0x80);
        IORdDisk(m, Disk6(m), 0xEC);
    }
    IORdDisk(m, Disk6(m), 0xEE);
    IORdDisk(m, Disk6(m), 0xE8);
    drive.CloseImage(m, &path);
    if (drive.ReadImage(m, path) != 0) std::abort();
    drive.Init(1);
    return 0;
}
