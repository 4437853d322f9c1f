/*
 * Carries out the bus writes that need more than a plain store, and fills the ROM image when the
 * machine starts. Writes to $C000-$C0FF go to the handler of their 16-byte line, those to
 * $C100-$CFFF to the slots, and the others through the table of write pages. The ROM comes from a
 * firmware file or from BuiltinRom, and either way InitMem runs after it is filled.
 */
#include "core/machine/bus.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/machine/builtin_firmware.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/machine/switches.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/places.h"

void WriteBusSlow(Machine& m, uint16_t address, uint8_t value) {
    if (IsIOSpace(address)) {
        // The line picks the handler, which still gets the whole low byte: $C0E5 goes to entry 14
        // with low $E5.
        if (address <= 0xC0FF)
            m.IOWriteBase[(address - 0xC000) >> 4](m, address & 0xFF, value);
        else
            WriteSlotSpace(m, address, value);
        return;
    }
    int page = address >> 8;
    uint8_t* target = m.memory.target[page];
    if (!target) return; // ROM
    if (IsScreenPage(page)) {
        // The scanner must catch up before the store, or it would show the new byte where the beam
        // had already passed. The cell is marked whether or not the page is watched.
        if (m.video.watched[page]) ScanBeforeWrite(m);
        m.RefMem[address] |= 1;
    }
    target[address & 0xFF] = value;
}

void SetIOHooks(Machine& m, int slot, IOWriteHandler write, IOReadHandler read) {
    if (slot < 0 || slot > 7) return;
    m.IOWriteBase[slot + 8] = write;
    m.IOReadBase[slot + 8] = read;
}

void InitMem(Machine& m) {
    std::memset(m.memory.ram, 0, sizeof m.memory.ram);
    // Cards set their bank switches first, since MapMemory builds the page tables from them.
    for (auto& card : m.cards.card)
        if (card) card->ResetMemory(m);
    MapMemory(m);
}

namespace {

// Reads the ROM image from a firmware file whose size is one of the accepted ones: the full
// 20480 bytes (4096 skipped), $C000-$FFFF, or $D000-$FFFF with $C000-$CFFF built in.
bool ReadRomImage(Machine& m, platform::File& file, int64_t size) {
    switch (size) {
    case 20480:
        return file.ReadAt(4096, m.memory.rom, sizeof m.memory.rom) ==
               static_cast<int64_t>(sizeof m.memory.rom);
    case 16384:
        return file.ReadAt(0, m.memory.rom, sizeof m.memory.rom) ==
               static_cast<int64_t>(sizeof m.memory.rom);
    case 12288:
        // The image starts at $C000, so the file's first byte, for $D000, belongs at offset $1000.
        std::memcpy(m.memory.rom, BuiltinRom, 0x1000);
        return file.ReadAt(0, m.memory.rom + 0x1000, 0x3000) == 0x3000;
    default: return false;
    }
}

// Copies the whole image, so nothing remains of a file read only in part.
platform::RomFile UseBuiltinRom(Machine& m, platform::RomFile result) {
    std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
    InitMem(m);
    return result;
}

std::string NotFoundIn(const std::string& name) {
    std::string text = name + ": not found in ";
    std::vector<std::string> directories = platform::RomSearchDirectories();
    for (size_t i = 0; i < directories.size(); i++)
        text += (i ? " or " : "") + directories[i];
    return text;
}

} // namespace

platform::RomFile InitBus(Machine& m, std::string* problem) {
    std::string path = platform::JoinPath(platform::RomDirectory(), m.firmware.main);
    platform::File file;
    std::string reason;
    platform::RomFile opened = platform::OpenRomFile(file, path, &reason);
    if (opened == platform::RomFile::Missing) {
        // Saved at once, because the calls below may change errno.
        int error = errno;
        if (problem)
            *problem = error == ENOENT ? NotFoundIn(m.firmware.main) : path + ": " + reason;
        else
            platform::ShowNotice(MissingFirmwareNotice);
        return UseBuiltinRom(m, platform::RomFile::Missing);
    }
    int64_t size = file.Size();
    if (opened == platform::RomFile::Refused || !ReadRomImage(m, file, size)) {
        bool refused = opened == platform::RomFile::Refused;
        // Unlike a missing file, a refused one raises an alert even when the caller takes
        // *problem.
        platform::ShowAlert("",
                            "'" + path + "' " +
                                (refused ? "is not a firmware image (" + reason + ")"
                                         : "has " + std::to_string(size) +
                                               " bytes; the sizes accepted are 20480 (4096 "
                                               "bytes, then $C000-$FFFF), 16384 ($C000-$FFFF) "
                                               "and 12288 ($D000-$FFFF)") +
                                ". The built-in firmware is used instead.",
                            "OK");
        if (problem)
            *problem =
                path + ": not a firmware image: " +
                (refused ? reason : std::to_string(size) + " bytes, not 20480, 16384 or 12288");
        return UseBuiltinRom(m, platform::RomFile::Refused);
    }
    InitMem(m);
    return platform::RomFile::Used;
}
