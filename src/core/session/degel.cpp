// Reading a frozen session chunk by chunk; whatever is damaged or unknown is left out.
#include <algorithm>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"
#include "core/session/card_chunk.h"
#include "core/session/field_io.h"
#include "core/session/session.h"
#include "core/session/session_format.h"
#include "core/video/graphic.h"

using namespace session_format;

namespace {

// Skips a NUL-terminated text that has to end by `end`; false when it does not.
bool SkipText(platform::File* file, int64_t end) {
    uint8_t byte = 0;
    while (BytesLeft(file, end, 1) && ReadInt8(file, &byte) == 1)
        if (byte == 0) return true;
    return false;
}

// The header: false when it is not one of ours, which ends the restore.
bool ReadHeader(platform::File* file, int64_t end) {
    if (!SkipText(file, end)) return false;
    uint8_t marker = 0;
    if (!BytesLeft(file, end, 1 + 4) || ReadInt8(file, &marker) != 1 || marker != kHeaderMarker)
        return false;
    uint32_t version = 0;
    ReadInt32(file, &version);
    platform::Trace("Version fichier Tarvelin = :%0X\n", version);
    return true;
}

void RestoreMachine(Machine& m, platform::File* file, int64_t end) {
    if (!BytesLeft(file, end, kMachineBody)) {
        platform::Trace("Degel: machine chunk cut short, not restored\n");
        return;
    }
    uint16_t pc = 0;
    uint64_t simCycles = 0, timCycles = 0;
    uint32_t language = 0, video = 0;
    ReadInt8(file, &m.cpu.GrA);
    ReadInt8(file, &m.cpu.GrX);
    ReadInt8(file, &m.cpu.GrY);
    ReadInt8(file, &m.cpu.GrSP);
    ReadInt16(file, &pc);
    m.cpu.GrPC = pc;
    ReadInt8(file, &m.cpu.GrP);
    ReadInt64(file, &simCycles);
    ReadInt64(file, &timCycles);
    m.clock.SimCycles.store(static_cast<int64_t>(simCycles));
    m.clock.TimCycles.store(static_cast<int64_t>(timCycles));
    file->Read(m.MEM, sizeof m.MEM);
    file->Read(m.ROM, sizeof m.ROM);
    file->Read(m.lc.RAMLan, sizeof m.lc.RAMLan);
    ReadInt32(file, &language);
    m.lc.IOLanPage = static_cast<int32_t>(language & 0xFFFF);
    m.lc.IOLanRead = (language >> 16) & 1;
    m.lc.IOLanWrite = (language >> 17) & 1;
    m.lc.IOLanWriteBis = (language >> 18) & 1;
    ReadInt32(file, &video);
    m.video.Graph_Text.store(video & 1);
    m.video.All_4Lines.store((video >> 1) & 1);
    m.video.PageSwitch.store((video >> 2) & 1);
    m.video.Lo_HiGraph.store((video >> 3) & 1);
}

// What the session recorded of each drive's image file; null: nothing.
struct FileRecords {
    FileSeen seen[2];
    bool recorded[2] = {false, false};
    const FileSeen* Of(int number) const {
        return recorded[number - 1] ? &seen[number - 1] : nullptr;
    }
};

void RestoreFiles(platform::File* file, int64_t end, FileRecords& records) {
    if (!BytesLeft(file, end, 2 * kFileRecordBytes)) {
        platform::Trace("Degel: file records cut short, left out\n");
        return;
    }
    for (int i = 0; i < 2; i++) {
        uint8_t number = 0, has = 0;
        uint64_t digest = 0, bytes = 0, modified = 0;
        ReadInt8(file, &number);
        ReadInt8(file, &has);
        ReadInt64(file, &digest);
        ReadInt64(file, &bytes);
        ReadInt64(file, &modified);
        if (number != i + 1 || has != kHasImage) continue;
        records.seen[i] = {digest, static_cast<int64_t>(bytes), static_cast<int64_t>(modified)};
        records.recorded[i] = true;
    }
}

void RestoreDisks(Machine& m, platform::File* file, int64_t end) {
    uint8_t slot = 0, selected = 0;
    if (!BytesLeft(file, end, 2) || ReadInt8(file, &slot) != 1 || slot != kDiskSlot) return;
    ReadInt8(file, &selected);
    m.disk.SelDrive = selected ? 1 : 0;
    m.disk.pdDrive = m.disk.SelDrive ? &m.disk.Drive2 : &m.disk.Drive1;
    // After a record whose extent is unknown the next one cannot be found.
    bool readable = true;
    for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        drive->FreePlaylist(m);
        if (readable) {
            readable = DegelDiskDrive(file, drive, end);
        } else {
            platform::Trace("Degel: drive %d record missing, drive left empty\n", drive->Number);
            drive->Init(drive->Number);
        }
    }
}

// A chunk's place in the file: its body, and where it ends (at the latest the end of the file).
struct ChunkAt {
    uint8_t kind, version;
    int64_t body, end;
    bool whole; // not cut by the end of the file
};

// The chunks up to the end mark, a header not ours, or the first chunk the end of the file cuts.
std::vector<ChunkAt> ListChunks(platform::File* file, int64_t fileSize) {
    std::vector<ChunkAt> chunks;
    for (;;) {
        uint8_t kind = 0, version = 0;
        if (ReadInt8(file, &kind) != 1 || ReadInt8(file, &version) != 1) break;
        if (kind == kEndKind && version == kEndVersion) break;
        uint32_t length = 0;
        if (!BytesLeft(file, fileSize, 4)) break;
        ReadInt32(file, &length);
        int64_t chunkEnd = file->Position() + length;
        // Nothing is read past the chunk, nor past the end of the file.
        ChunkAt chunk{kind, version, file->Position(), std::min(chunkEnd, fileSize),
                      chunkEnd <= fileSize};
        if (kind == kHeaderKind && version == kHeaderVersion && !ReadHeader(file, chunk.end)) break;
        chunks.push_back(chunk);
        if (!chunk.whole) break;
        file->Seek(chunkEnd);
    }
    return chunks;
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
    std::vector<ChunkAt> chunks = ListChunks(&file, file.Size());
    // The cards are made and given their states first: a card the session cannot have leaves
    // the machine as it was.
    StagedCards cards = DefaultStagedCards();
    for (const ChunkAt& chunk : chunks) {
        if (chunk.kind != kCardsKind) continue;
        cards = StagedCards();
        std::string refusal = "its list of cards is cut short";
        file.Seek(chunk.body);
        if (!chunk.whole ||
            !ReadCardsBody(m, &file, chunk.end, chunk.version, lookup, cards, &refusal))
            return Refused(path, refusal);
    }
    // Without a whole machine state there is nothing to go on from: the file is refused.
    bool machineWhole = std::any_of(chunks.begin(), chunks.end(), [](const ChunkAt& chunk) {
        return chunk.kind == kMachineKind && chunk.version == kMachineVersion &&
               chunk.end - chunk.body >= kMachineBody;
    });
    if (!machineWhole) return Refused(path, "it holds no whole machine state of this version");
    // The cards go in before the machine chunk: its memory holds their pages.
    InstallStagedCards(m, cards);
    FileRecords records;
    bool disksRestored = false;
    for (const ChunkAt& chunk : chunks) {
        file.Seek(chunk.body);
        if (chunk.kind == kMachineKind && chunk.version == kMachineVersion) {
            RestoreMachine(m, &file, chunk.end);
        } else if (chunk.kind == kFilesKind && chunk.version == kFilesVersion) {
            RestoreFiles(&file, chunk.end, records);
        } else if (chunk.kind == kDiskKind && chunk.version == kDiskVersion) {
            RestoreDisks(m, &file, chunk.end);
            disksRestored = true;
        }
    }
    RestoreSlotLines(m, cards);
    if (disksRestored)
        for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2})
            drive->AdoptRestoredImage(m, records.Of(drive->Number));
    for (const auto& card : m.cards.card)
        if (card) card->Restored(m);
    return 0;
}
