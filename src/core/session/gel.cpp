// Writing a frozen session: header, machine, disk and cards chunks, then the end mark.
#include <cstdio>
#include <cstring>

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

// Saves a machine's state as a row of length-prefixed chunks closed by a two-byte end mark. Gel
// waits for pending disk writes, calls the cards, then hands WriteChunk one body writer after
// another, all appending to the same temporary file. The body writers return the size their bodies
// should have, and Gel adds these up. Comparing the sum with the file's position and size lets one
// check at the end stand for the result of every single write.
const char* const GelPrologue = "Tarvelin emulator frozen session 0.2.0\n";

namespace {

// Kind, version, a length patched in once the body is written; returns the chunk's bytes.
template <typename Body>
int64_t WriteChunk(platform::File* file, uint8_t kind, uint8_t version, Body writeBody) {
    WriteInt8(file, kind);
    WriteInt8(file, version);
    int64_t lengthAt = file->Position();
    WriteInt32(file, 0);
    int64_t bodyAt = file->Position();
    int64_t bodySize = writeBody();
    // The length leaves out the six bytes of head and comes from the file position, while the
    // returned count rests on the size the body writer claims. For the header, 39 characters of
    // text, a NUL, the marker and four bytes of format give a length of 45 and a return of 51.
    WriteInt32At(file, lengthAt, static_cast<uint32_t>(file->Position() - bodyAt));
    return kChunkHead + bodySize;
}

int64_t WriteHeader(platform::File* file) {
    WriteString(file, GelPrologue);
    WriteInt8(file, kHeaderMarker);
    WriteInt32(file, kFormatVersion);
    return static_cast<int64_t>(std::strlen(GelPrologue)) + 1 + 1 + 4;
}

int64_t WriteMachine(Machine& m, platform::File* file) {
    WriteInt8(file, m.cpu.GrA);
    WriteInt8(file, m.cpu.GrX);
    WriteInt8(file, m.cpu.GrY);
    WriteInt8(file, m.cpu.GrSP);
    WriteInt16(file, m.cpu.GrPC);
    WriteInt8(file, m.cpu.GrP);
    WriteInt64(file, static_cast<uint64_t>(m.clock.SimCycles.load()));
    WriteInt64(file, static_cast<uint64_t>(m.clock.TimCycles.load()));
    file->Write(m.MEM, sizeof m.MEM);
    file->Write(m.ROM, sizeof m.ROM);
    file->Write(m.lc.RAMLan, sizeof m.lc.RAMLan);
    // Bits 0 to 15 hold the page, bits 16 to 18 the flags; the mask keeps a negative page from
    // setting flag bits. Page 0x1000 with the first two flags on gives 0x31000.
    WriteInt32(file, (static_cast<uint32_t>(m.lc.IOLanPage) & 0xFFFF) |
                         (m.lc.IOLanRead ? 1u << 16 : 0) | (m.lc.IOLanWrite ? 1u << 17 : 0) |
                         (m.lc.IOLanWriteBis ? 1u << 18 : 0));
    // One bit per switch: Graph_Text and PageSwitch alone give 1 + 4 = 5.
    WriteInt32(file, (m.video.Graph_Text.load() ? 1u : 0) | (m.video.All_4Lines.load() ? 2u : 0) |
                         (m.video.PageSwitch.load() ? 4u : 0) |
                         (m.video.Lo_HiGraph.load() ? 8u : 0));
    return kMachineBody;
}

int64_t WriteDisks(Machine& m, platform::File* file) {
    WriteInt8(file, kDiskSlot);
    WriteInt8(file, m.disk.SelDrive);
    GelDiskDrive(file, &m.disk.Drive1);
    GelDiskDrive(file, &m.disk.Drive2);
    return 2 + DriveRecordSize(m.disk.Drive1) + DriveRecordSize(m.disk.Drive2);
}

int64_t WriteFiles(Machine& m, platform::File* file) {
    for (const SDrive* drive : {&m.disk.Drive1, &m.disk.Drive2}) {
        // Without a disk, or with a negative byte count, zeros stand in for the three values, so
        // the record keeps its size.
        bool seen = drive->HasDisk() && drive->Seen.bytes >= 0;
        WriteInt8(file, static_cast<uint8_t>(drive->Number));
        WriteInt8(file, seen ? kHasImage : 0);
        WriteInt64(file, seen ? drive->Seen.digest : 0);
        WriteInt64(file, static_cast<uint64_t>(seen ? drive->Seen.bytes : 0));
        WriteInt64(file, static_cast<uint64_t>(seen ? drive->Seen.modifiedNs : 0));
    }
    return 2 * kFileRecordBytes;
}

int Failed(const std::string& path, const std::string& reason) {
    platform::Trace("ERREUR GEL %s\n", path.c_str());
    platform::ShowAlert("Freeze",
                        "The session could not be written to " + path + " (" + reason + ").", "OK");
    return 1;
}

} // namespace

int Gel(Machine& m, const std::string& path) {
    // Written beside the target and renamed over it once whole: a failed freeze leaves an older
    // session as it was.
    WaitForDiskWrites(m); // what a write-back under way sees of its file is recorded
    // Called before the output is opened, so that whatever Freezing changes in the machine comes
    // ahead of the first byte written. Empty slots are null.
    for (const auto& card : m.cards.card)
        if (card) card->Freezing(m);
    platform::RemoveStaleTemporaries(path);
    platform::ReplacementFile replacement(path);
    platform::File& file = replacement.Output();
    if (!file.IsOpen()) return Failed(path, replacement.Error());
    int64_t expected = 0;
    expected += WriteChunk(&file, kHeaderKind, kHeaderVersion, [&] { return WriteHeader(&file); });
    expected +=
        WriteChunk(&file, kMachineKind, kMachineVersion, [&] { return WriteMachine(m, &file); });
    expected += WriteChunk(&file, kDiskKind, kDiskVersion, [&] { return WriteDisks(m, &file); });
    expected += WriteChunk(&file, kFilesKind, kFilesVersion, [&] { return WriteFiles(m, &file); });
    expected +=
        WriteChunk(&file, kCardsKind, kCardsVersion, [&] { return WriteCardsBody(m, &file); });
    // The end mark has no length field, and shares kind 0 with the header: its version, 0xFF,
    // tells them apart.
    WriteInt8(&file, kEndKind);
    WriteInt8(&file, kEndVersion);
    expected += 2;
    // Every write lands at the position, so a write that failed leaves the file short.
    if (file.Position() != expected || file.Size() != expected)
        return Failed(path, "cannot write the temporary file");
    if (!replacement.Commit()) return Failed(path, replacement.Error());
    return 0;
}
