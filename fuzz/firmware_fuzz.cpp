// libFuzzer target: the firmware and character readers on an arbitrary file in the firmware
// directory. The first byte picks the file (Apple2.rom or character.rom), what is at its name (a
// file, a FIFO, a link to /dev/zero, a directory) and the file's size (the input as it is, or
// cut or padded to a size the reader accepts); the rest is its content.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/platform/places.h"
#include "core/platform/safe_file.h"
#include "core/video/character_generator.h"
#include "core/video/graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    static const std::string dir = [] {
        std::string made = fuzz_support::ScratchDirectory("firmware-fuzz");
        platform::SetRomDirectory(made);
        return made;
    }();
    static const std::unique_ptr<Machine> machine = [] {
        auto made = std::make_unique<Machine>();
        InitGraphic(*made); // the glyph bitmap the character reader fills
        return made;
    }();
    Machine& m = *machine;
    if (size < 1) return 0;
    bool firmware = data[0] & 1;
    std::string path = dir + (firmware ? "/Apple2.rom" : "/character.rom");
    std::filesystem::remove_all(path);
    std::vector<uint8_t> content(data + 1, data + size);
    static const size_t kFirmwareSizes[] = {20480, 16384, 12288};
    size_t sized = (data[0] >> 3) & 3;
    if (sized) content.resize(firmware ? kFirmwareSizes[sized - 1] : CharacterRomSize, 0);
    switch ((data[0] >> 1) & 3) {
    case 0:
        if (!platform::ReplaceFileContent(path, content.data(), content.size(), nullptr))
            std::abort();
        break;
    case 1: ::mkfifo(path.c_str(), 0600); break; // a reader waiting on it hangs the run
    case 2: ::symlink("/dev/zero", path.c_str()); break;
    default: ::mkdir(path.c_str(), 0700); break;
    }
    std::string problem;
    if (firmware)
        InitBus(m, &problem);
    else
        LoadCharacterRom(m);
    return 0;
}
