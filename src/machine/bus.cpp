/*
 * Builds the 64 KiB memory image and routes the writes that are not plain RAM. InitBus fills ROM
 * from a file or from the built-in copy, and InitMem then lays ROM over the top 16 KiB of MEM, so
 * a read outside the I/O page stays an array lookup. ROM serves as the master from which InitMem
 * can rebuild MEM. Writes above $BFFF arrive in BuswHigh, which picks an I/O handler, the language
 * card or nothing.
 */
#include "machine/bus.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "machine/builtin_firmware.h"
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

// Needs an address of at least $C000, which Busw ensures; a lower one would give a negative
// handler index. The handler gets the whole low byte: $C0E5 calls entry 14 with $E5.
void BuswHigh(uint16_t address, uint8_t value) {
    if (address <= 0xCFFF || !IOLanWrite) {
        if (address <= 0xC0FF) IOWriteBase[(address - 0xC000) >> 4](address & 0xFF, value);
        return; // slot PROMs and protected ROM drop the write
    }
    // With IOLanRead set, MEM itself takes the write, so the next read sees it. Otherwise $D123
    // lands in RAMLan at $0123, or at $1123 when IOLanPage is nonzero, and $E000 at $2000.
    if (IOLanRead)
        MEM[address] = value;
    else if (address >= 0xE000)
        RAMLan[address - 0xC000] = value;
    else
        RAMLan[(IOLanPage ? 0x1000 : 0) + (address & 0x0FFF)] = value;
}

// Slot 6 becomes entry 14, which serves $C0E0-$C0EF. Slot 0 is accepted and replaces the IOWrLan
// and IORdLan entries.
void SetIOHooks(int slot, IOWriteHandler write, IOReadHandler read) {
    if (slot < 0 || slot > 7) return;
    IOWriteBase[slot + 8] = write;
    IOReadBase[slot + 8] = read;
}

// data must hold 256 bytes. The copy in ROM lets the PROM survive InitMem, but InitBus reloads
// ROM, so call this after it. Slot 0 is refused because its page would be the I/O page.
void SetPROM(int slot, const char* data) {
    if (slot < 1 || slot > 7) return;
    std::memcpy(ROM + 256 * slot, data, 256);
    std::memcpy(MEM + 0xC000 + 256 * slot, data, 256);
}

// RAMLan and RefMem keep their contents.
void InitMem() {
    std::memset(MEM, 0, 0xC000);
    std::memcpy(MEM + 0xC000, ROM, sizeof ROM);
    IOLanPage = 0;
    IOLanWrite = 1;
    IOLanRead = 0;
}

namespace {

// Reads the ROM image from a firmware file whose size is one of the accepted ones: the full
// 20480 bytes (4096 skipped), $C000-$FFFF, or $D000-$FFFF with $C000-$CFFF built in.
bool ReadRomImage(platform::File& file, int64_t size) {
    // A short read fails too and may leave ROM partly overwritten; UseBuiltinRom then rewrites all
    // 16384 bytes.
    switch (size) {
    case 20480: return file.ReadAt(4096, ROM, sizeof ROM) == static_cast<int64_t>(sizeof ROM);
    case 16384: return file.ReadAt(0, ROM, sizeof ROM) == static_cast<int64_t>(sizeof ROM);
    case 12288:
        std::memcpy(ROM, BuiltinRom, 0x1000);
        return file.ReadAt(0, ROM + 0x1000, 0x3000) == 0x3000;
    default: return false;
    }
}

platform::RomFile UseBuiltinRom(platform::RomFile result) {
    std::memcpy(ROM, BuiltinRom, sizeof ROM);
    InitMem();
    return result;
}

std::string NotFoundIn() {
    std::string text = "Apple2.rom: not found in ";
    std::vector<std::string> directories = platform::RomSearchDirectories();
    for (size_t i = 0; i < directories.size(); i++)
        text += (i ? " or " : "") + directories[i];
    return text;
}

} // namespace

platform::RomFile InitBus(std::string* problem) {
    std::string path = platform::JoinPath(platform::RomDirectory(), "Apple2.rom");
    platform::File file(path, platform::OpenMode::ReadOnly);
    // Saved at once, because later calls may change errno before the message is built.
    int error = errno;
    int64_t size = file.IsOpen() ? platform::FileSize(path) : -1;
    if (size < 0) {
        platform::ShowAlert("", "'Apple2.rom' not found!", "Too bad");
        if (problem)
            *problem = file.IsOpen()     ? path + ": not a file"
                       : error == ENOENT ? NotFoundIn()
                                         : path + ": " + std::strerror(error);
        return UseBuiltinRom(platform::RomFile::Missing);
    }
    if (!ReadRomImage(file, size)) {
        platform::ShowAlert("",
                            "'" + path + "' has " + std::to_string(size) +
                                " bytes; the sizes accepted are 20480 (4096 bytes, then "
                                "$C000-$FFFF), 16384 ($C000-$FFFF) and 12288 ($D000-$FFFF). "
                                "The built-in firmware is used instead.",
                            "Too bad");
        if (problem)
            *problem = path + ": not a firmware image: " + std::to_string(size) +
                       " bytes, not 20480, 16384 or 12288";
        return UseBuiltinRom(platform::RomFile::Refused);
    }
    InitMem();
    return platform::RomFile::Used;
}
