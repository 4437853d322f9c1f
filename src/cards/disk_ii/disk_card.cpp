// The Disk II card: the controller answers in its slot, and its state is its own part of a
// frozen session.
#include "cards/disk_ii/disk_card.h"

#include "cards/disk_ii/write_back.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"

namespace {
// The chunks of the sessions of earlier builds that held the controller's state.
constexpr uint8_t EarlierDiskKind = 2, EarlierDiskVersion = 1;
constexpr uint8_t EarlierFilesKind = 3, EarlierFilesVersion = 0;
constexpr uint8_t EarlierDiskSlot = 6;

const DiskIICard* CardIn(const Machine& m, int slot) {
    return dynamic_cast<const DiskIICard*>(m.cards.card[slot].get());
}

// The selected drive and both drives' records.
bool ReadDrives(StateReader& in, DiskII& disk) {
    uint8_t selected = static_cast<uint8_t>(in.Get(1));
    DriveRecord records[2];
    for (int number : {1, 2})
        if (!ReadDriveRecord(in, number, records[number - 1])) return false;
    disk.selectedNumber = selected ? 1 : 0;
    disk.selected = selected ? &disk.Drive2 : &disk.Drive1;
    PutDriveRecord(disk.Drive1, records[0]);
    PutDriveRecord(disk.Drive2, records[1]);
    return in.ok;
}

bool ReadFiles(StateReader& in, FileRecord (&files)[2]) {
    FileRecord read[2];
    for (int number : {1, 2})
        if (!ReadFileRecord(in, number, read[number - 1])) return false;
    files[0] = read[0];
    files[1] = read[1];
    return true;
}
} // namespace

// A 13-sector disk in drive 1 boots with the 13-sector boot page; others with the image's.
const uint8_t* DiskIICard::PageFor(const Machine&) const {
    return HoldsThirteenSectorDisk(disk.Drive1) ? BuiltinThirteenSectorBoot : nullptr;
}

DiskIICard::~DiskIICard() {
    if (restored_) return; // the drives hold a refused session's images, not changes of the run
    if (writer_) writer_->Wait(); // the queued copies point at the drives
    for (SDrive* drive : {&disk.Drive1, &disk.Drive2}) {
        bool listed = drive->PlaylistIndex >= 0 &&
                      drive->PlaylistIndex < static_cast<int32_t>(drive->Playlist.size());
        if (!drive->HasDisk() || !drive->Modified || drive->NotItsFile || !listed) continue;
        std::vector<DiskAlert> alerts;
        WriteBackImage(CopyImage(*drive, drive->Playlist[drive->PlaylistIndex]), alerts);
        for (const DiskAlert& alert : alerts)
            platform::ShowAlert("Disk", alert.text, alert.button);
    }
}

void DiskIICard::AfterSlice(Machine& m, int64_t) {
    if (!writer_) writer_ = m.writer;
    FlushStoppedDrives(m, disk);
}

// A processor start or reset writes back the drives' changes and turns both motors off (and the
// panels' LEDs with them).
void DiskIICard::Reset(Machine& m) {
    if (!writer_) writer_ = m.writer;
    FlushChangedDrives(m, disk);
    for (SDrive* drive : {&disk.Drive1, &disk.Drive2}) {
        drive->MotorOn = 0;
        drive->MotorChanged = 1;
    }
}

// The state: the selected drive (0 or 1), the records of drives 1 and 2, then what each saw of
// its file.
std::vector<uint8_t> DiskIICard::SaveState(const Machine&) const {
    SessionBytes out;
    WriteInt8(out, disk.selectedNumber);
    FreezeDrive(out, disk.Drive1);
    FreezeDrive(out, disk.Drive2);
    FreezeFileSeen(out, disk.Drive1);
    FreezeFileSeen(out, disk.Drive2);
    return out;
}

bool DiskIICard::LoadState(const Machine&, uint8_t version, const std::vector<uint8_t>& state) {
    // Earlier builds kept the state in chunks of its own (LoadEarlierChunk).
    if (version == 0) return state.empty();
    if (version != 1) return false;
    StateReader in{state};
    if (!ReadDrives(in, disk) || !ReadFiles(in, recorded_) || !in.AtEnd()) return false;
    restored_ = true;
    return true;
}

bool DiskIICard::LoadEarlierChunk(uint8_t kind, uint8_t version, const std::vector<uint8_t>& body) {
    StateReader in{body};
    if (kind == EarlierDiskKind && version == EarlierDiskVersion) {
        if (in.Get(1) != EarlierDiskSlot || !ReadDrives(in, disk) || !in.AtEnd()) return false;
        restored_ = true;
        return true;
    }
    if (kind == EarlierFilesKind && version == EarlierFilesVersion)
        return ReadFiles(in, recorded_) && in.AtEnd();
    return false;
}

void DiskIICard::Restored(Machine& m) {
    if (!restored_) return;
    for (SDrive* drive : {&disk.Drive1, &disk.Drive2}) {
        const FileRecord& file = recorded_[drive->Number - 1];
        drive->AdoptRestoredImage(m, file.recorded ? &file.seen : nullptr);
    }
    restored_ = false;
    recorded_[0] = recorded_[1] = {};
}

DiskII* DiskIIInSlot(Machine& m, int slot) {
    if (slot < 0 || slot > 7) return nullptr;
    auto* card = dynamic_cast<DiskIICard*>(m.cards.card[slot].get());
    return card ? &card->disk : nullptr;
}

const DiskII* DiskIIInSlot(const Machine& m, int slot) {
    const DiskIICard* card = slot < 0 || slot > 7 ? nullptr : CardIn(m, slot);
    return card ? &card->disk : nullptr;
}

int MainDiskIISlot(const Machine& m) {
    if (CardIn(m, 6)) return 6;
    for (int slot = 1; slot < 8; slot++)
        if (CardIn(m, slot)) return slot;
    return -1;
}

DiskII* MainDiskII(Machine& m) {
    return DiskIIInSlot(m, MainDiskIISlot(m));
}

const DiskII* MainDiskII(const Machine& m) {
    return DiskIIInSlot(m, MainDiskIISlot(m));
}

std::unique_ptr<Card> MakeDiskIICard() {
    return std::make_unique<DiskIICard>();
}
