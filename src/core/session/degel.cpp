// Reading a frozen session: every chunk is read and checked into a staged session, which is put
// in the machine only when the whole file passed; chunks of unknown kinds or versions are
// skipped.
#include <algorithm>
#include <string>
#include <vector>

#include "cards/language_card.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"
#include "core/session/card_chunk.h"
#include "core/session/drive_record.h"
#include "core/session/field_io.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "core/session/session_format.h"
#include "core/video/graphic.h"

using namespace session_format;

namespace {

struct MachineRecord {
    uint8_t a = 0, x = 0, y = 0, sp = 0, p = 0;
    uint16_t pc = 0;
    uint64_t simCycles = 0, timCycles = 0;
    std::vector<uint8_t> mem, rom, ramLan;
    uint32_t language = 0, video = 0;
};

struct DisksRecord {
    uint8_t selected = 0;
    DriveRecord drive[2];
};

// What the session recorded of each drive's image file; null: nothing.
struct FileRecords {
    FileSeen seen[2];
    bool recorded[2] = {false, false};
    const FileSeen* Of(int number) const {
        return recorded[number - 1] ? &seen[number - 1] : nullptr;
    }
};

// Everything of a session that passed its checks, not yet in the machine.
struct StagedSession {
    bool hasMachine = false, hasDisks = false;
    MachineRecord machine;
    DisksRecord disks;
    FileRecords files;
    StagedCards cards = DefaultStagedCards();
};

std::vector<uint8_t> ReadBlock(platform::File* file, size_t size) {
    std::vector<uint8_t> bytes(size);
    if (file->Read(bytes.data(), size) != static_cast<int64_t>(size)) bytes.clear();
    return bytes;
}

bool ReadMachine(const Machine& m, platform::File* file, MachineRecord& r) {
    ReadInt8(file, &r.a);
    ReadInt8(file, &r.x);
    ReadInt8(file, &r.y);
    ReadInt8(file, &r.sp);
    ReadInt16(file, &r.pc);
    ReadInt8(file, &r.p);
    ReadInt64(file, &r.simCycles);
    ReadInt64(file, &r.timCycles);
    r.mem = ReadBlock(file, 0x10000);
    r.rom = ReadBlock(file, sizeof m.memory.rom);
    r.ramLan = ReadBlock(file, sizeof LanguageCardState::ram);
    ReadInt32(file, &r.language);
    ReadInt32(file, &r.video);
    return r.mem.size() == 0x10000 && r.rom.size() == sizeof m.memory.rom &&
           r.ramLan.size() == sizeof LanguageCardState::ram;
}

void PutMachine(Machine& m, const MachineRecord& r) {
    m.cpu.GrA = r.a;
    m.cpu.GrX = r.x;
    m.cpu.GrY = r.y;
    m.cpu.GrSP = r.sp;
    m.cpu.GrPC = r.pc;
    m.cpu.GrP = r.p;
    m.clock.SimCycles.store(static_cast<int64_t>(r.simCycles));
    m.clock.TimCycles.store(static_cast<int64_t>(r.timCycles));
    std::copy(r.mem.begin(), r.mem.begin() + sizeof m.memory.ram, m.memory.ram);
    std::copy(r.rom.begin(), r.rom.end(), m.memory.rom);
    if (LanguageCardState* lc = LanguageCardOf(m)) {
        std::copy(r.ramLan.begin(), r.ramLan.end(), lc->ram);
        lc->bankOne = (r.language & 0xFFFF) != 0;
        lc->readRam = (r.language >> 16) & 1;
        lc->writeEnabled = (r.language >> 17) & 1;
        lc->preWrite = (r.language >> 18) & 1;
        // The memory recorded holds the banks the processor read, as they were then.
        if (lc->readRam) {
            std::copy_n(r.mem.begin() + 0xD000, 0x1000, lc->ram + (lc->bankOne ? 0x1000 : 0));
            std::copy_n(r.mem.begin() + 0xE000, 0x2000, lc->ram + 0x2000);
        }
    }
    MapMemory(m);
    m.video.Graph_Text.store(r.video & 1);
    m.video.All_4Lines.store((r.video >> 1) & 1);
    m.video.PageSwitch.store((r.video >> 2) & 1);
    m.video.Lo_HiGraph.store((r.video >> 3) & 1);
}

bool ReadFiles(platform::File* file, FileRecords& records) {
    for (int i = 0; i < 2; i++) {
        uint8_t number = 0, has = 0;
        uint64_t digest = 0, bytes = 0, modified = 0;
        ReadInt8(file, &number);
        ReadInt8(file, &has);
        ReadInt64(file, &digest);
        ReadInt64(file, &bytes);
        ReadInt64(file, &modified);
        if (number != i + 1 || (has != 0 && has != kHasImage)) return false;
        records.seen[i] = {digest, static_cast<int64_t>(bytes), static_cast<int64_t>(modified)};
        records.recorded[i] = has == kHasImage;
    }
    return true;
}

bool ReadDisks(platform::File* file, int64_t end, DisksRecord& disks) {
    uint8_t slot = 0;
    if (!BytesLeft(file, end, 2) || ReadInt8(file, &slot) != 1 || slot != kDiskSlot) return false;
    ReadInt8(file, &disks.selected);
    for (int number : {1, 2})
        if (!ReadDriveRecord(file, end, number, disks.drive[number - 1])) return false;
    return true;
}

void PutDisks(Machine& m, DisksRecord& disks) {
    m.disk.SelDrive = disks.selected ? 1 : 0;
    m.disk.pdDrive = m.disk.SelDrive ? &m.disk.Drive2 : &m.disk.Drive1;
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        drive->FreePlaylist(m);
        PutDriveRecord(drive, disks.drive[drive->Number - 1]);
    }
}

// Reads the chunk of a kind this program knows into the staged session; empty when it passed
// (or is of a version this program skips), else why not. A chunk of a known kind and version
// must be used up to its last byte.
std::string ReadChunk(const Machine& m, platform::File* file, const ChunkAt& chunk,
                      CardLookup lookup, StagedSession& staged) {
    const std::string damaged = "its " + ChunkName(chunk) + " is damaged";
    file->Seek(chunk.body);
    const int64_t length = chunk.end - chunk.body;
    bool read = true;
    if (chunk.kind == kMachineKind && chunk.version == kMachineVersion) {
        read = length == kMachineBody && ReadMachine(m, file, staged.machine);
        staged.hasMachine = read;
    } else if (chunk.kind == kDiskKind && chunk.version == kDiskVersion) {
        staged.disks = DisksRecord();
        read = ReadDisks(file, chunk.end, staged.disks);
        staged.hasDisks = read;
    } else if (chunk.kind == kFilesKind && chunk.version == kFilesVersion) {
        staged.files = FileRecords();
        read = length == 2 * kFileRecordBytes && ReadFiles(file, staged.files);
    } else if (chunk.kind == kCardsKind) {
        staged.cards = StagedCards();
        std::string refusal;
        if (!ReadCardsBody(m, file, chunk.end, chunk.version, lookup, staged.cards, &refusal))
            return refusal;
    } else {
        return "";
    }
    if (!read || file->Position() != chunk.end) return damaged;
    return "";
}

int Refused(const std::string& path, const std::string& reason) {
    platform::Trace("ERREUR DEGEL %s\n", path.c_str());
    platform::ShowAlert("Unfreeze", "The session " + path + " cannot be restored: " + reason + ".",
                        "OK");
    return 2;
}

} // namespace

int Degel(Machine& m, const std::string& path, CardLookup lookup) {
    platform::RemoveStaleTemporaries(path);
    // Only a regular file: a directory reads nothing, a pipe could block for good.
    platform::File file;
    if (!file.OpenToRead(path, kMaxSessionBytes).empty()) {
        platform::Trace("ERREUR DEGEL %s\n", path.c_str());
        return 1;
    }
    std::vector<ChunkAt> chunks;
    if (std::string refusal = ListChunks(&file, chunks); !refusal.empty())
        return Refused(path, refusal);
    // Nothing changes before the whole file passed: the cards are made and given their states,
    // the drives' records read with their images.
    StagedSession staged;
    for (const ChunkAt& chunk : chunks)
        if (std::string refusal = ReadChunk(m, &file, chunk, lookup, staged); !refusal.empty())
            return Refused(path, refusal);
    // Without a machine state there is nothing to go on from.
    if (!staged.hasMachine) return Refused(path, "it holds no whole machine state of this version");

    // The cards go in before the machine's memory: it holds their pages.
    InstallStagedCards(m, staged.cards);
    PutMachine(m, staged.machine);
    if (staged.hasDisks) PutDisks(m, staged.disks);
    RestoreSlotLines(m, staged.cards);
    if (staged.hasDisks)
        for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2})
            drive->AdoptRestoredImage(m, staged.files.Of(drive->Number));
    for (const auto& card : m.cards.card)
        if (card) card->Restored(m);
    return 0;
}
