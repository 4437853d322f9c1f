/*
 * Serves ProDOS block calls from disk images held whole in memory and carries changed images back
 * to their files. A read of I/O register 0 runs the command block at $42 through Execute, which
 * copies one 512-byte block between the machine's memory and the unit's bytes. A block write marks
 * the unit modified; AfterSlice queues a copy to the disk writer once writes pause, while Eject
 * and Freezing go through WriteBack, which waits for that writer and then writes on the calling
 * thread. A queued write uses the unit's path, seen and lock, so these may change only after that
 * wait. For a restored session, LoadState just records paths and Restored loads the files.
 */
#include "cards/hard_disk/hard_disk.h"

#include <cstdio>
#include <cstring>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/two_mg_header.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"

namespace {

constexpr uint8_t ErrNone = 0x00, ErrIo = 0x27, ErrNoDevice = 0x28, ErrProtected = 0x2B;
constexpr uint16_t CommandBlock = 0x42;
constexpr size_t BlockBytes = 512;
constexpr int64_t QuietCycles = SpinDownCycles / 2;
// 2MG header, comment and creator data may come on top of the largest volume.
constexpr int64_t MaxFileBytes = HardDiskMaxBytes + 65536;
// These tags are stored in frozen sessions, so changing their numbers would make LoadState misread
// existing states.
constexpr uint8_t NoUnitImage = 0, UnitImage = 1;
constexpr size_t MaxPathBytes = 4096;

// Where the volume lies in the file: empty when it is a volume the card takes.
std::string VolumeIn(const std::vector<uint8_t>& file, const std::string& path, size_t* offset,
                     size_t* bytes) {
    *offset = 0;
    *bytes = file.size();
    // A 2MG file is recognized by its first four bytes before the name is looked at; the size test
    // keeps memcmp inside a shorter file.
    if (file.size() >= 4 && std::memcmp(file.data(), "2IMG", 4) == 0) {
        TwoMgHeader header;
        if (std::string problem = ParseTwoMgHeader(file.data(), file.size(), &header);
            !problem.empty())
            return problem;
        if (header.format != TwoMgProdosOrder)
            return "a 2MG image of a 5.25-inch disk in DOS order or nibbles, not a ProDOS volume";
        *offset = header.offset;
        *bytes = header.bytes;
    } else if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".dsk") == 0) {
        return "a DSK image (DOS order), not a ProDOS-order volume";
    }
    // An empty file passes the multiple-of-512 test, so it is the minimum that turns it away. The
    // smallest volume accepted, 143360 bytes, is 280 blocks.
    if (*bytes % BlockBytes != 0 || static_cast<int64_t>(*bytes) < HardDiskMinBytes)
        return std::to_string(*bytes) + " bytes, not a ProDOS volume of 140 KiB or more in whole "
                                        "512-byte blocks";
    if (static_cast<int64_t>(*bytes) > HardDiskMaxBytes)
        return std::to_string(*bytes) + " bytes: too large for the hard disk (at most 32 MiB)";
    return "";
}

std::string ReadVolume(const std::string& path, std::vector<uint8_t>* file) {
    std::string problem = platform::ReadWholeRegularFile(path, MaxFileBytes, file);
    // The size is looked up only after a failed read, to add the limit to the message when the
    // length explains the failure.
    if (!problem.empty() && platform::FileSize(path) > MaxFileBytes)
        return problem + " (too large for the hard disk: at most 32 MiB)";
    return problem;
}

// Joins two bytes with the low one first: $34 at `at` and $12 at the next address give $1234.
uint16_t Word(Machine& m, uint16_t at) {
    return static_cast<uint16_t>(ReadMemory(m, at) | ReadMemory(m, at + 1) << 8);
}

void ShowAlerts(const std::vector<DiskAlert>& alerts) {
    for (const DiskAlert& alert : alerts)
        platform::ShowAlert("Disk", alert.text, alert.button);
}

// A unit's state, little-endian: NoUnitImage, or UnitImage, the path's length (2 bytes) and
// bytes, and what was seen of the file: its digest, size and time (8 bytes each).
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    // The lowest byte goes out first, as StateReader::Get expects: 0x1234 in 2 bytes becomes 34
    // 12. Higher bytes of the value that do not fit are dropped.
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads back what Put wrote. Once a read runs past the end, ok stays false and later reads give 0
// without moving, so a caller may make several reads and test ok once. `at` must never pass
// in.size(), or the unsigned subtraction in Get would wrap.
struct StateReader {
    const std::vector<uint8_t>& in;
    size_t at = 0;
    bool ok = true;
    uint64_t Get(int bytes) {
        uint64_t value = 0;
        if (in.size() - at < static_cast<size_t>(bytes)) ok = false;
        for (int i = 0; ok && i < bytes; i++)
            value |= uint64_t{in[at++]} << (8 * i);
        return value;
    }
};

} // namespace

// Writes the units in index order with no unit number, so LoadState must walk them in the same
// order. A unit with a 6-byte path takes 1 + 2 + 6 + 24 = 33 bytes, an empty one a single byte.
std::vector<uint8_t> HardDiskCard::SaveState(const Machine&) const {
    std::vector<uint8_t> out;
    for (const HardDiskUnit& unit : units_) {
        Put(out, unit.path.empty() ? NoUnitImage : UnitImage, 1);
        if (unit.path.empty()) continue;
        Put(out, unit.path.size(), 2);
        out.insert(out.end(), unit.path.begin(), unit.path.end());
        Put(out, unit.seen.digest, 8);
        Put(out, static_cast<uint64_t>(unit.seen.bytes), 8);
        Put(out, static_cast<uint64_t>(unit.seen.modifiedNs), 8);
    }
    return out;
}

// Fills recorded_ and leaves the units alone; no file is opened until Restored.
bool HardDiskCard::LoadState(const Machine&, uint8_t version, const std::vector<uint8_t>& state) {
    if (version == 0) return state.empty(); // earlier builds kept no units
    if (version != 1) return false;
    StateReader reader{state};
    for (Recorded& unit : recorded_) {
        uint64_t has = reader.Get(1);
        // A failed read is skipped here like an empty unit, and the test of reader.ok at the end
        // then refuses the state.
        if (has == NoUnitImage || !reader.ok) continue;
        auto length = static_cast<size_t>(reader.Get(2));
        // The length is checked against the bytes left before the path is copied, since the
        // iterators below have no bounds check. A zero length is refused because an empty path
        // means "no image" to Restored.
        if (has != UnitImage || length == 0 || length >= MaxPathBytes ||
            state.size() - reader.at < length)
            return false;
        unit.path.assign(state.begin() + static_cast<std::ptrdiff_t>(reader.at),
                         state.begin() + static_cast<std::ptrdiff_t>(reader.at + length));
        reader.at += length;
        if (unit.path.find('\0') != std::string::npos) return false;
        unit.seen.digest = reader.Get(8);
        unit.seen.bytes = static_cast<int64_t>(reader.Get(8));
        unit.seen.modifiedNs = static_cast<int64_t>(reader.Get(8));
    }
    // Bytes left over after the last unit make the state invalid too.
    return reader.ok && reader.at == state.size();
}

void HardDiskCard::Freezing(Machine&) {
    // The session keeps no blocks: the files hold them.
    for (HardDiskUnit& unit : units_)
        WriteBack(unit);
}

void HardDiskCard::Restored(Machine&) {
    for (int u = 0; u < HardDiskUnits; u++) {
        // The record is taken out and cleared first, so it is used for one restore only, even when
        // the load below fails.
        Recorded recorded = std::move(recorded_[u]);
        recorded_[u] = {};
        if (recorded.path.empty()) continue;
        std::string name =
            "The hard disk image " + recorded.path + " of unit " + std::to_string(u + 1);
        if (std::string problem = Load(u, recorded.path); !problem.empty()) {
            platform::ShowAlert(
                "Disk", name + " cannot be loaded again (" + problem + "): the unit is left empty.",
                "OK");
            continue;
        }
        HardDiskUnit& unit = units_[u];
        if (unit.seen == recorded.seen) continue;
        // Protection makes Execute refuse block writes, so modified stays false and no write-back
        // can replace the changed file. Load sets protect anew, which ends this state.
        unit.protect = true;
        unit.seen = recorded.seen; // a freeze records what this session saw
        platform::Trace("Hard disk image %s is not the file the session saw: restored "
                        "write-protected\n",
                        unit.path.c_str());
        platform::ShowAlert("Disk",
                            name + " is not the file the session was frozen with: it is "
                                   "restored write-protected, and nothing is written to "
                                   "the file until it is loaded again.",
                            "OK");
    }
}

// Eject waits for queued writes before it empties a unit. Those jobs hold references into units_,
// so they must be finished before the array goes away.
HardDiskCard::~HardDiskCard() {
    for (int u = 0; u < HardDiskUnits; u++)
        Eject(u);
}

const uint8_t* HardDiskCard::SlotRom() const {
    return BuiltinHardDiskRom;
}

// Reading register 0 has the side effect of running a command. Registers 1 and 2 give the low and
// high byte of the block count that the last command left in lastBlocks_, so they mean something
// only after register 0 was read.
uint8_t HardDiskCard::ReadIO(Machine& m, uint8_t low) {
    switch (low & 0x0F) {
    case 0: return Execute(m);
    case 1: return static_cast<uint8_t>(lastBlocks_);
    case 2: return static_cast<uint8_t>(lastBlocks_ >> 8);
    case 3: {
        // The Disk II of slot 6 boots when drive 1 holds a disk.
        const Card* six = m.cards.card[6].get();
        return six && std::strcmp(six->Name(), "Disk II") == 0 && m.disk.Drive1.HasDisk();
    }
    default: return 0;
    }
}

// Follows the ProDOS block-driver layout: command at $42, unit at $43, buffer at $44-$45, block at
// $46-$47. Commands are 0 status, 1 read, 2 write and 3 format; the result is a ProDOS error code.
uint8_t HardDiskCard::Execute(Machine& m) {
    uint8_t command = ReadMemory(m, CommandBlock);
    // Bit 7 is the drive bit of the ProDOS unit number: $70 picks units_[0] and $F0 picks
    // units_[1].
    HardDiskUnit& unit = units_[ReadMemory(m, CommandBlock + 1) >> 7];
    uint16_t buffer = Word(m, CommandBlock + 2);
    uint32_t block = Word(m, CommandBlock + 4);
    // Set before the checks, so the count is also current after an error; it is 0 for an empty
    // unit.
    lastBlocks_ = unit.blocks;
    if (unit.path.empty()) return ErrNoDevice;
    if (command == 0) return unit.protect ? ErrProtected : ErrNone;
    if (command > 3) return ErrIo;
    if (command != 1 && unit.protect) return ErrProtected;
    if (command == 3) return ErrNone; // a volume of blocks needs no formatting
    // This check must come before the pointer is formed, as it keeps the transfer inside the
    // volume. In a file without a header, block 2 starts at byte 1024.
    if (block >= unit.blocks) return ErrIo;
    uint8_t* data = unit.file.data() + unit.offset + block * BlockBytes;
    unit.accesses.fetch_add(1, std::memory_order_relaxed);
    for (size_t i = 0; i < BlockBytes; i++) {
        // The address wraps at 64 KiB: with a buffer at $FF00, byte 256 goes to $0000.
        auto at = static_cast<uint16_t>(buffer + i);
        if (command == 1)
            WriteBus(m, at, data[i]);
        else
            data[i] = ReadMemory(m, at);
    }
    if (command == 2) {
        unit.modified = true;
        // Each write restarts the quiet period, so a run of block writes leads to one write-back
        // after it rather than one per block.
        unit.quietCycles = 0;
    }
    return ErrNone;
}

void HardDiskCard::AfterSlice(Machine& m, int64_t cycles) {
    for (HardDiskUnit& unit : units_) {
        if (!unit.modified) continue;
        unit.quietCycles += cycles;
        if (unit.quietCycles < QuietCycles) continue;
        // The disk writer writes a copy of the file: the processor waits only for the copy.
        writer_ = m.disk.writer;
        // Cleared as the copy is taken: a block written while the writer is still busy sets it
        // again, and a later slice queues a newer copy.
        unit.modified = false;
        // The content is captured by value because the program may go on changing unit.file. The
        // unit is captured by reference, which holds because units_ is an array inside the card
        // and WriteBack waits for the writer before a unit is emptied.
        QueueFileWrite(*writer_, [&unit, content = unit.file](std::vector<DiskAlert>& alerts) {
            return WriteFile(unit, content, alerts);
        });
    }
}

int HardDiskCard::WriteFile(HardDiskUnit& unit, const std::vector<uint8_t>& content,
                            std::vector<DiskAlert>& alerts) {
    // The pointer to unit.seen lets a successful write renew it, so the next write-back compares
    // the file with what this one left there.
    FileWrite write{unit.path, &unit.seen, MaxFileBytes,
                    [](const std::string& path) { return HardDiskImageProblem(path).empty(); }};
    if (WriteBackFile(write, content, alerts) != 0) return 1;
    platform::Trace("Hard disk image written back: %s\n", unit.path.c_str());
    // The lock goes with the file to its new content.
    bool elsewhere = false;
    // The new lock is taken before the old one is released, and when none is obtained the unit
    // keeps the descriptor it had.
    if (int fd = platform::TakeFileLock(unit.path, &elsewhere); fd >= 0) {
        platform::ReleaseFileLock(unit.lockFd);
        unit.lockFd = fd;
    }
    return 0;
}

bool HardDiskCard::WriteBack(HardDiskUnit& unit) {
    // What was seen of the file and its lock are the writer's until its writes have landed.
    if (writer_) WaitForWriter(*writer_);
    // Tested after the wait. Changes made since the last queued copy are still flagged, and they
    // are written here from unit.file itself, without a copy.
    if (!unit.modified) return true;
    unit.modified = false;
    std::vector<DiskAlert> alerts;
    bool written = WriteFile(unit, unit.file, alerts) == 0;
    ShowAlerts(alerts);
    return written;
}

std::string HardDiskCard::Load(int u, const std::string& path) {
    // The old image goes first, so its changes reach the file before anything is read. Loading the
    // same path again therefore reads those changes back.
    Eject(u);
    std::vector<uint8_t> file;
    if (std::string problem = ReadVolume(path, &file); !problem.empty()) return problem;
    HardDiskUnit& unit = units_[u];
    size_t offset = 0, bytes = 0;
    if (std::string problem = VolumeIn(file, path, &offset, &bytes); !problem.empty())
        return problem;
    bool locked = false;
    // Only a 2MG header gives an offset above 0. VolumeIn has already accepted these same bytes,
    // so the second parse just fetches the locked flag.
    if (offset > 0) {
        TwoMgHeader header;
        ParseTwoMgHeader(file.data(), file.size(), &header);
        locked = header.locked;
    }
    unit.path = platform::FullPath(path);
    unit.file = std::move(file);
    unit.offset = offset;
    // A 32 MiB volume has 65536 blocks, one more than the 16-bit count of registers 1 and 2 can
    // hold; it would read as 0. Such a volume is offered as 65535 blocks.
    unit.blocks = static_cast<uint32_t>(std::min<size_t>(bytes / BlockBytes, 65535));
    bool readOnly = !platform::CanReplaceFile(unit.path);
    bool elsewhere = false;
    // No lock is tried for a file that cannot be replaced, since nothing will be written to it.
    unit.lockFd = readOnly ? -1 : platform::TakeFileLock(unit.path, &elsewhere);
    unit.heldElsewhere = elsewhere;
    unit.protect = readOnly || locked || elsewhere;
    unit.modified = false;
    unit.seen = SeenOf(unit.path, unit.file);
    if (elsewhere)
        std::fprintf(stderr,
                     "Disk image %s is in use by another program or drive: loaded "
                     "write-protected\n",
                     unit.path.c_str());
    platform::Trace("Hard disk unit %d: %s, %u blocks\n", u + 1, unit.path.c_str(), unit.blocks);
    return "";
}

bool HardDiskCard::Eject(int u) {
    HardDiskUnit& unit = units_[u];
    if (unit.path.empty()) return true;
    // Must come before the fields are cleared: the write needs the path, the bytes and what was
    // seen of the file, and it may exchange the lock released next.
    bool written = WriteBack(unit);
    platform::ReleaseFileLock(unit.lockFd);
    unit.lockFd = -1;
    unit.path.clear();
    unit.file = {};
    unit.blocks = 0;
    unit.protect = unit.heldElsewhere = false;
    unit.seen = {};
    return written;
}

std::unique_ptr<Card> MakeHardDiskCard() {
    return std::make_unique<HardDiskCard>();
}

HardDiskCard* FindHardDisk(Machine& m) {
    // An empty slot holds a null pointer, for which dynamic_cast gives null, so it is passed over
    // like another kind of card.
    for (int slot : {7, 1, 2, 3, 4, 5, 6})
        if (auto* card = dynamic_cast<HardDiskCard*>(m.cards.card[slot].get())) return card;
    return nullptr;
}

HardDiskCard* HardDiskInSlot7(Machine& m) {
    // A hard disk in another slot is used where it is; slot 7 is filled only when no slot has one.
    if (HardDiskCard* card = FindHardDisk(m)) return card;
    if (m.cards.card[HardDiskSlot]) return nullptr;
    InstallCard(m, HardDiskSlot, MakeHardDiskCard());
    // Looked up again because ownership of the new card was moved into InstallCard.
    return FindHardDisk(m);
}

// Reads the whole file for its answer. WriteFile also uses it, on the writer thread, to check that
// the file there is still a volume.
std::string HardDiskImageProblem(const std::string& path) {
    std::vector<uint8_t> file;
    if (std::string problem = ReadVolume(path, &file); !problem.empty()) return problem;
    size_t offset = 0, bytes = 0;
    return VolumeIn(file, path, &offset, &bytes);
}

bool IsHardDiskVolume(const std::string& path) {
    // The size is compared first, so a file that fits a Disk II is not read at all.
    return platform::FileSize(path) > int64_t{DskMaxTracks} * DskTrackBytes &&
           HardDiskImageProblem(path).empty();
}

bool MoveToHardDisk(Machine& m, const std::string& path) {
    std::string size = std::to_string(platform::FileSize(path) / 1024) + " KiB";
    HardDiskCard* card = HardDiskInSlot7(m);
    if (!card) {
        platform::ShowAlert("Disk",
                            path + " is a ProDOS volume of " + size +
                                ", too large for a Disk II, and slot 7 holds another card than "
                                "the hard disk: it is left out.",
                            "OK");
        return false;
    }
    // Unit 0 is taken when it is empty or when both are full, in which case Load first writes back
    // and ejects its image. Unit 1 is taken only when it alone is empty.
    int unit = card->Unit(0).path.empty() || !card->Unit(1).path.empty() ? 0 : 1;
    if (std::string problem = card->Load(unit, path); !problem.empty()) {
        platform::ShowAlert("Disk", path + " cannot go to the hard disk: " + problem + ".", "OK");
        return false;
    }
    platform::ShowAlert("Disk",
                        path + " is a ProDOS volume of " + size +
                            ", too large for a Disk II: it is in unit " + std::to_string(unit + 1) +
                            " of the hard disk in slot 7 instead.",
                        "OK");
    return true;
}

bool CloseHardDisks(Machine& m) {
    HardDiskCard* card = FindHardDisk(m);
    bool written = true;
    for (int u = 0; card && u < HardDiskUnits; u++)
        written &= card->Eject(u);
    return written;
}
