// Reading a frozen session: every chunk is read and checked into a staged session, which is put
// in the machine only when the whole file passed; chunks of unknown kinds or versions are
// skipped.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/devices.h"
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

namespace {

struct MachineRecord {
    uint8_t a = 0, x = 0, y = 0, sp = 0, p = 0;
    uint16_t pc = 0;
    uint64_t simCycles = 0, timCycles = 0;
    std::vector<uint8_t> mem, rom, ramLan;
    uint32_t language = 0, video = 0;
    bool earlier = false; // a chunk of an earlier build, with the language card's state
};

// A chunk of an earlier build that held the Disk II's state, for the card to read.
struct EarlierChunk {
    ChunkAt at;
    std::vector<uint8_t> body;
};

// Everything of a session that passed its checks, not yet in the machine.
struct StagedSession {
    bool hasMachine = false;
    MachineRecord machine;
    std::vector<EarlierChunk> earlier;
    StagedCards cards = DefaultStagedCards();
};

std::vector<uint8_t> ReadBlock(platform::File* file, size_t size) {
    std::vector<uint8_t> bytes(size);
    if (file->Read(bytes.data(), size) != static_cast<int64_t>(size)) bytes.clear();
    return bytes;
}

bool ReadMachine(const Machine& m, platform::File* file, bool earlier, MachineRecord& r) {
    r.earlier = earlier;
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
    if (earlier) {
        r.ramLan = ReadBlock(file, kLanguageCardRam);
        ReadInt32(file, &r.language);
    }
    ReadInt32(file, &r.video);
    return r.mem.size() == 0x10000 && r.rom.size() == sizeof m.memory.rom &&
           (!earlier || r.ramLan.size() == kLanguageCardRam);
}

void PutMachine(Machine& m, const MachineRecord& r) {
    m.cpu.A = r.a;
    m.cpu.X = r.x;
    m.cpu.Y = r.y;
    m.cpu.SP = r.sp;
    m.cpu.PC = r.pc;
    m.cpu.P = r.p;
    m.clock.EmulatedCycles.store(static_cast<int64_t>(r.simCycles));
    m.clock.PacedCycles.store(static_cast<int64_t>(r.timCycles));
    std::copy(r.mem.begin(), r.mem.begin() + sizeof m.memory.ram, m.memory.ram);
    std::copy(r.rom.begin(), r.rom.end(), m.memory.rom);
    MapMemory(m);
    m.video.Graph_Text.store(r.video & 1);
    m.video.All_4Lines.store((r.video >> 1) & 1);
    m.video.PageSwitch.store((r.video >> 2) & 1);
    m.video.Lo_HiGraph.store((r.video >> 3) & 1);
}

// The card the earlier chunks were written for: the Disk II of slot 6, else the first one.
Card* EarlierChunksCard(StagedCards& cards) {
    auto isDisk = [&cards](int slot) {
        return cards.card[slot] && std::strcmp(cards.card[slot]->Name(), kEarlierDiskCard) == 0;
    };
    if (isDisk(kDiskSlot)) return cards.card[kDiskSlot].get();
    for (int slot = 0; slot < 8; slot++)
        if (isDisk(slot)) return cards.card[slot].get();
    return nullptr;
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
    if (chunk.kind == kMachineKind &&
        (chunk.version == kMachineVersion || chunk.version == kEarlierMachineVersion)) {
        bool earlier = chunk.version == kEarlierMachineVersion;
        read = length == (earlier ? kEarlierMachineBody : kMachineBody) &&
               ReadMachine(m, file, earlier, staged.machine);
        staged.hasMachine = read;
    } else if ((chunk.kind == kDiskKind && chunk.version == kDiskVersion) ||
               (chunk.kind == kFilesKind && chunk.version == kFilesVersion)) {
        std::vector<uint8_t> body = ReadBlock(file, static_cast<size_t>(length));
        read = body.size() == static_cast<size_t>(length);
        staged.earlier.push_back({chunk, std::move(body)});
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
    platform::Trace("restore failed: %s\n", path.c_str());
    platform::ShowAlert("Unfreeze", "The session " + path + " cannot be restored: " + reason + ".",
                        "OK");
    return 2;
}

} // namespace

int RestoreSession(Machine& m, const std::string& path, CardLookup lookup) {
    platform::RemoveStaleTemporaries(path);
    // Only a regular file: a directory reads nothing, a pipe could block for good.
    platform::File file;
    if (!file.OpenToRead(path, kMaxSessionBytes).empty()) {
        platform::Trace("restore failed: %s\n", path.c_str());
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
    // An earlier build's Disk II state, once the card it goes to is known.
    if (Card* card = EarlierChunksCard(staged.cards))
        for (const EarlierChunk& chunk : staged.earlier)
            if (!card->LoadEarlierChunk(chunk.at.kind, chunk.at.version, chunk.body))
                return Refused(path, "its " + ChunkName(chunk.at) + " is damaged");

    // The language card's state of an earlier build, in its machine chunk.
    Card* slotZero = staged.cards.card[0].get();
    if (slotZero && staged.machine.earlier && staged.cards.stateVersion[0] == 0) {
        std::vector<uint8_t> record(staged.machine.mem.begin() + 0xD000, staged.machine.mem.end());
        record.insert(record.end(), staged.machine.ramLan.begin(), staged.machine.ramLan.end());
        for (int shift : {0, 8, 16, 24})
            record.push_back(static_cast<uint8_t>(staged.machine.language >> shift));
        if (!slotZero->LoadEarlierChunk(kMachineKind, kEarlierMachineVersion, record))
            return Refused(path, "its machine state's language card cannot be taken");
    }

    // The cards leaving write their images back first.
    StopCards(m);

    // The cards go in before the machine's memory: it holds their pages.
    InstallStagedCards(m, staged.cards);
    PutMachine(m, staged.machine);
    RestoreSlotLines(m, staged.cards);
    for (const auto& card : m.cards.card)
        if (card) card->Restored(m);
    return 0;
}
