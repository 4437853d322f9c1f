// Writing a frozen session: header, machine and cards chunks, then the end mark.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/file_writer.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"
#include "core/session/card_chunk.h"
#include "core/session/field_io.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "core/session/session_format.h"
#include "core/video/graphic.h"

using namespace session_format;

const char* const FreezePrologue = "Tarvelin emulator frozen session 0.2.0\n";

namespace {

void WriteHeader(SessionBytes& out) {
    WriteString(out, FreezePrologue);
    WriteInt8(out, kHeaderMarker);
    WriteInt32(out, kFormatVersion);
}

// The fields carry no names or lengths, so their order and widths are the format: moving or
// resizing one changes what every later byte means.
void WriteMachine(Machine& m, SessionBytes& out) {
    WriteInt8(out, m.cpu.A);
    WriteInt8(out, m.cpu.X);
    WriteInt8(out, m.cpu.Y);
    WriteInt8(out, m.cpu.SP);
    WriteInt16(out, m.cpu.PC);
    WriteInt8(out, m.cpu.P);
    WriteInt64(out, static_cast<uint64_t>(m.clock.EmulatedCycles.load()));
    WriteInt64(out, static_cast<uint64_t>(m.clock.PacedCycles.load()));
    // One byte for each of the 65536 addresses a 16-bit program counter can reach.
    std::vector<uint8_t> view(0x10000);
    CopyProcessorView(m, view.data());
    WriteBytes(out, view.data(), view.size());
    WriteBytes(out, m.memory.rom, sizeof m.memory.rom);
    // Four switches packed from bit 0 up: Graph_Text and PageSwitch on, the others off, give 1 + 4
    // = 5.
    WriteInt32(out, (m.video.Graph_Text.load() ? 1u : 0) | (m.video.All_4Lines.load() ? 2u : 0) |
                        (m.video.PageSwitch.load() ? 4u : 0) |
                        (m.video.Lo_HiGraph.load() ? 8u : 0));
}

// The whole session, each chunk with its CRC.
SessionBytes SessionOf(Machine& m) {
    SessionBytes out;
    // Each chunk takes this path, so its body is already in out, from start onwards, when EndChunk
    // runs. The body writers only append and need not know their own length.
    auto chunk = [&out](uint8_t kind, uint8_t version, auto writeBody) {
        size_t start = BeginChunk(out, kind, version);
        writeBody();
        EndChunk(out, start);
    };
    chunk(kHeaderKind, kHeaderVersion, [&] { WriteHeader(out); });
    chunk(kMachineKind, kMachineVersion, [&] { WriteMachine(m, out); });
    chunk(kCardsKind, kCardsVersion, [&] { WriteCardsBody(m, out); });
    WriteEndMark(out);
    return out;
}

// Traces the failure, tells the user why and returns the code FreezeSession hands back, so each
// failing step is a single return.
int Failed(const std::string& path, const std::string& reason) {
    platform::Trace("freeze failed: %s\n", path.c_str());
    platform::ShowAlert("Freeze",
                        "The session could not be written to " + path + " (" + reason + ").", "OK");
    return 1;
}

} // namespace

int FreezeSession(Machine& m, const std::string& path) {
    // Written beside the target and renamed over it once whole: a failed freeze leaves an older
    // session as it was.
    WaitForDiskWrites(m); // what a write-back under way sees of its file is recorded
    // The cards are told before SessionOf asks them for their states, so whatever they do on this
    // call comes ahead of the saving.
    for (const auto& card : m.cards.card)
        if (card) card->Freezing(m);
    // Done before the new replacement file is made, so this clean-up cannot meet it.
    platform::RemoveStaleTemporaries(path);
    platform::ReplacementFile replacement(path);
    if (!replacement.IsOpen()) return Failed(path, replacement.Error());
    // The session is built whole in memory, and only after the file is known to be open, so it
    // goes out in a single write.
    SessionBytes bytes = SessionOf(m);
    if (!replacement.Write(bytes.data(), bytes.size())) return Failed(path, replacement.Error());
    // The commit can fail even after a good write, so success is returned only past it.
    if (!replacement.Commit()) return Failed(path, replacement.Error());
    return 0;
}
