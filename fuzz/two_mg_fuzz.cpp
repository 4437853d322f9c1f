// libFuzzer target: the 2MG readers of the Disk II and the hard disk. The input follows the
// "2IMG" signature; the first 4 bytes after it that are the header's creator are kept as given.
#include <memory>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/two_mg_header.h"
#include "cards/hard_disk/hard_disk.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    std::vector<uint8_t> file = {'2', 'I', 'M', 'G'};
    file.insert(file.end(), data, data + size);
    TwoMgHeader header;
    bool floppy = ParseTwoMgHeader(file.data(), file.size(), &header).empty() &&
                  TwoMgFloppyProblem(header).empty();
    static std::string path = fuzz_support::WriteInput(m, nullptr, 0) + ".2mg";
    if (!platform::ReplaceFileContent(path, file.data(), file.size(), nullptr)) std::abort();
    int read = Disk6(m).Drive1.ReadImage(m, path);
    if (read != (floppy ? 0 : 1)) std::abort();
    if (read == 0) fuzz_support::ExerciseAndDropDrives(m);
    HardDiskImageProblem(path);
    Disk6(m).Drive1.Init(1);
    return 0;
}
