// libFuzzer target: the WOZ reader. The first byte picks the header (WOZ1 or WOZ2) and whether
// the CRC is put right, so that mutations reach the chunks; the rest of the input follows the
// 12-byte header. A file the reader takes is loaded, run under the controller (its tracks read
// and written, the head stepped over its quarter tracks) and written back over the scratch file.
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/woz_image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    std::vector<uint8_t> file = {'W',  'O',  'Z',  static_cast<uint8_t>(data[0] & 1 ? '1' : '2'),
                                 0xFF, 0x0A, 0x0D, 0x0A,
                                 0,    0,    0,    0};
    file.insert(file.end(), data + 1, data + size);
    if (data[0] & 2) SetWozCrc(file);
    WozLayout layout;
    bool valid = ParseWoz(file.data(), file.size(), &layout).empty();
    static std::string path = fuzz_support::WriteInput(m, nullptr, 0) + ".woz";
    if (!platform::ReplaceFileContent(path, file.data(), file.size(), nullptr)) std::abort();
    int read = Disk6(m).Drive1.ReadImage(m, path);
    if (read != (valid ? 0 : 1)) std::abort(); // the reader takes what the parser passes
    if (read == 0) {
        fuzz_support::ExerciseAndDropDrives(m);
        // Loaded again, written and written back.
        if (Disk6(m).Drive1.ReadImage(m, path) != 0) std::abort();
        Disk6(m).Drive1.Protect = 0;
        IORdDisk(m, Disk6(m), 0xE9);
        IORdDisk(m, Disk6(m), 0xEF);
        IOWrDisk(m, Disk6(m), 0xED, 0xD5);
        IORdDisk(m, Disk6(m), 0xEE);
        Disk6(m).Drive1.CloseImage(m, &path);
    }
    Disk6(m).Drive1.Init(1);
    return 0;
}
