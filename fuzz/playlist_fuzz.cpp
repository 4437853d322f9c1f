// libFuzzer target: the image list loader over arbitrary file names. Each line of the input
// names a file inside a scratch directory that holds one DSK and one NIB image and a file that
// is neither; the list is built, switched through and freed.
#include <memory>
#include <string>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = fuzz_support::ImagesDirectory("playlist-fuzz");
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    fuzz_support::WriteInput(m, nullptr, 0); // quiet, the drives at start
    std::vector<std::string> paths;
    std::string name;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == '\n') {
            paths.push_back(dir + "/" + name);
            name.clear();
        } else if (data[i] != 0) {
            name += static_cast<char>(data[i]);
        }
    }
    Disk6(m).Drive1.LoadPlaylist(m, paths);
    for (int i = 0; i < Disk6(m).Drive1.PlaylistSize && i < 8; i++)
        Disk6(m).Drive1.SwitchImage(m, i);
    Disk6(m).Drive1.SwitchImage(m, -1);
    Disk6(m).Drive1.SwitchImage(m, Disk6(m).Drive1.PlaylistSize);
    Disk6(m).Drive1.FreePlaylist(m);
    Disk6(m).Drive1.Init(1);
    return 0;
}
