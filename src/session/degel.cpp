// Reading a frozen session chunk by chunk; whatever is damaged or unknown is left out.
#include <algorithm>

#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/machine.h"
#include "machine/processor_thread.h"
#include "platform/safe_file.h"
#include "platform/trace.h"
#include "session/field_io.h"
#include "session/session.h"
#include "session/session_format.h"
#include "video/graphic.h"

using namespace session_format;

namespace {

// Skips a NUL-terminated text that has to end by `end`; false when it does not.
bool SkipText(platform::File* file, int64_t end) {
    // BytesLeft is asked before each byte, so a text without its NUL stops at end and does not run
    // into the next chunk.
    uint8_t byte = 0;
    while (BytesLeft(file, end, 1) && ReadInt8(file, &byte) == 1)
        if (byte == 0) return true;
    return false;
}

// The header: false when it is not one of ours, which ends the restore.
bool RestoreHeader(platform::File* file, int64_t end) {
    // The text itself is not compared with anything; the marker byte after it decides. The 1 + 4
    // bytes are that marker and the version, which is only traced.
    if (!SkipText(file, end)) return false;
    uint8_t marker = 0;
    if (!BytesLeft(file, end, 1 + 4) || ReadInt8(file, &marker) != 1 || marker != kHeaderMarker)
        return false;
    uint32_t version = 0;
    ReadInt32(file, &version);
    platform::Trace("Version fichier Tarvelin = :%0X\n", version);
    return true;
}

// The size is checked once, before the first field is written, so a chunk cut short leaves the
// machine as it was instead of half restored. The reads below follow the layout of the chunk, and
// changing their order would shift every field after it.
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
    // Bits 0 to 15 hold the page and bits 16, 17 and 18 the three flags. For $3D000 the page is
    // $D000, IOLanRead and IOLanWrite are 1 and IOLanWriteBis is 0.
    ReadInt32(file, &language);
    m.lc.IOLanPage = static_cast<int32_t>(language & 0xFFFF);
    m.lc.IOLanRead = (language >> 16) & 1;
    m.lc.IOLanWrite = (language >> 17) & 1;
    m.lc.IOLanWriteBis = (language >> 18) & 1;
    // One switch per bit, from bit 0 up: the value 5 sets Graph_Text and PageSwitch and clears the
    // other two. Higher bits are ignored.
    ReadInt32(file, &video);
    m.video.Graph_Text.store(video & 1);
    m.video.All_4Lines.store((video >> 1) & 1);
    m.video.PageSwitch.store((video >> 2) & 1);
    m.video.Lo_HiGraph.store((video >> 3) & 1);
}

// What the session recorded of each drive's image file; null: nothing.
struct FileRecords {
    // An entry counts only where recorded is true for it. Drives are numbered from 1, so drive 2
    // is at index 1.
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
        // Tested only after all five fields are read, so that skipping a record leaves the file at
        // the start of the next one. A record whose number does not fit its place is ignored.
        if (number != i + 1 || has != kHasImage) continue;
        records.seen[i] = {digest, static_cast<int64_t>(bytes), static_cast<int64_t>(modified)};
        records.recorded[i] = true;
    }
}

void RestoreDisks(Machine& m, platform::File* file, int64_t end) {
    uint8_t slot = 0, selected = 0;
    // A chunk that is too short or belongs to another slot returns before either drive is touched.
    if (!BytesLeft(file, end, 2) || ReadInt8(file, &slot) != 1 || slot != kDiskSlot) return;
    ReadInt8(file, &selected);
    // Any value but 0 selects the second drive. pdDrive has to follow SelDrive, as both tell which
    // drive is selected.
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

} // namespace

// Returns 1 when the file cannot be opened, before the machine is changed, and otherwise 0, even
// if chunks were left out. Each chunk takes effect as it is read, so damage found later does not
// undo the earlier ones.
int Degel(Machine& m, const std::string& path) {
    platform::RemoveStaleTemporaries(path);
    // Only a regular file: a directory reads nothing, a pipe could block for good.
    platform::File file;
    if (!file.OpenToRead(path, kMaxSessionBytes).empty()) {
        platform::Trace("ERREUR DEGEL %s\n", path.c_str());
        return 1;
    }
    int64_t fileSize = file.Size();
    FileRecords records;
    bool disksRestored = false;
    for (;;) {
        uint8_t kind = 0, version = 0;
        if (ReadInt8(&file, &kind) != 1 || ReadInt8(&file, &version) != 1) break;
        // The end mark is just these two bytes; no length is read for it.
        if (kind == kEndKind && version == kEndVersion) break;
        uint32_t length = 0;
        if (!BytesLeft(&file, fileSize, 4)) break;
        ReadInt32(&file, &length);
        // The length counts from after the six bytes of kind, version and length: a chunk at 100
        // with length 50 has its body at 106 and ends at 156. In a file of 130 bytes end is 130,
        // and the loop stops after that chunk.
        int64_t chunkEnd = file.Position() + length;
        // Nothing is read past the chunk, nor past the end of the file.
        int64_t end = std::min(chunkEnd, fileSize);
        if (kind == kHeaderKind && version == kHeaderVersion) {
            if (!RestoreHeader(&file, end)) break;
        } else if (kind == kMachineKind && version == kMachineVersion) {
            RestoreMachine(m, &file, end);
        } else if (kind == kFilesKind && version == kFilesVersion) {
            RestoreFiles(&file, end, records);
        } else if (kind == kDiskKind && version == kDiskVersion) {
            RestoreDisks(m, &file, end);
            disksRestored = true;
        }
        if (chunkEnd > fileSize) break;
        // Goes to the end of the chunk however much of it was read, which is also how a chunk of
        // unknown kind or version is passed over.
        file.Seek(chunkEnd);
    }
    // Done after the loop, so the file records are found whether their chunk came before or after
    // the disk chunk. A drive without a record is handed null.
    if (disksRestored)
        for (SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2})
            drive->AdoptRestoredImage(m, records.Of(drive->Number));
    return 0;
}
