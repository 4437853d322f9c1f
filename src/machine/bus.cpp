#include "machine/bus.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "machine/language_card.h"
#include "machine/switches.h"
#include "platform/alert.h"
#include "platform/files.h"
#include "platform/places.h"

uint8_t MEM[65536];
uint8_t ROM[16384];
uint8_t RAMLan[16384];
uint8_t RefMem[65536];

IOReadHandler IOReadBase[16] = {
    IORdKbdData,  IORdKbdStrobe,  IORdTape, IORdSpeaker, IORdUtility, IORdGraphic,
    IORdTapeGame, IORdGameStrobe, IORdLan,  IORdTbd,     IORdTbd,     IORdTbd,
    IORdTbd,      IORdTbd,        IORdTbd,  IORdTbd,
};

IOWriteHandler IOWriteBase[16] = {
    IOWrKbdData,  IOWrKbdStrobe,  IOWrTape, IOWrSpeaker, IOWrUtility, IOWrGraphic,
    IOWrTapeGame, IOWrGameStrobe, IOWrLan,  IOWrTbd,     IOWrTbd,     IOWrTbd,
    IOWrTbd,      IOWrTbd,        IOWrTbd,  IOWrTbd,
};

void BuswHigh(uint16_t address, uint8_t value) {
    if (address <= 0xCFFF || !IOLanWrite) {
        if (address <= 0xC0FF) IOWriteBase[(address - 0xC000) >> 4](address & 0xFF, value);
        return; // slot PROMs and protected ROM drop the write
    }
    if (IOLanRead)
        MEM[address] = value;
    else if (address >= 0xE000)
        RAMLan[address - 0xC000] = value;
    else
        RAMLan[(IOLanPage ? 0x1000 : 0) + (address & 0x0FFF)] = value;
}

void SetIOHooks(int slot, IOWriteHandler write, IOReadHandler read) {
    if (slot < 0 || slot > 7) return;
    IOWriteBase[slot + 8] = write;
    IOReadBase[slot + 8] = read;
}

void SetPROM(int slot, const char* data) {
    if (slot < 1 || slot > 7) return;
    std::memcpy(ROM + 256 * slot, data, 256);
    std::memcpy(MEM + 0xC000 + 256 * slot, data, 256);
}

void InitMem() {
    std::memset(MEM, 0, 0xC000);
    std::memcpy(MEM + 0xC000, ROM, sizeof ROM);
    IOLanPage = 0;
    IOLanWrite = 1;
    IOLanRead = 0;
}

namespace {
// 4096 bytes skipped, then the image of $C000-$FFFF.
constexpr int64_t RomFileSize = 4096 + sizeof ROM;
} // namespace

bool InitBus(std::string* problem) {
    std::string directory = platform::RomDirectory();
    std::string path = platform::JoinPath(directory, "Apple2.rom");
    platform::File file(path, platform::OpenMode::ReadOnly);
    if (!file.IsOpen()) {
        int error = errno;
        platform::ShowAlert("", "'Apple2.rom' not found!", "Too bad");
        if (problem)
            *problem = error == ENOENT ? "Apple2.rom: not found in " + directory
                                       : path + ": " + std::strerror(error);
        return false;
    }
    // A file of another size would leave part of the image zero, or is something else.
    if (int64_t size = file.Size(); size != RomFileSize) {
        if (problem)
            *problem = path + ": not a firmware image: " + std::to_string(size) + " bytes, not " +
                       std::to_string(RomFileSize);
        return false;
    }
    // The file's first 4096 bytes precede the $C000 image: the second read replaces the first.
    file.Read(ROM, 4096);
    file.Read(ROM, sizeof ROM);
    InitMem();
    return true;
}
