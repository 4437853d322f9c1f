// The Disk II controller card: its controller and two drives, in any slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/drive_record.h"
#include "core/machine/card.h"
#include "core/machine/file_writer.h"

class DiskIICard : public Card {
  public:
    DiskIICard() { InitDisk(disk); }
    // Taken out of its slot: the write-backs under way land, and the drives' changes are written
    // back.
    ~DiskIICard() override;
    const char* Name() const override { return "disk-ii"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override { return IORdDisk(m, disk, low); }
    void WriteIO(Machine& m, uint8_t low, uint8_t value) override { IOWrDisk(m, disk, low, value); }
    const uint8_t* PageFor(const Machine& m) const override;
    void PowerOn(Machine&) override { InitDisk(disk); }
    void Reset(Machine& m) override;
    void AfterSlice(Machine& m, int64_t) override;
    bool Stop(Machine& m) override { return ClearDisk(m, disk) == 0; }
    bool WantsUnpaced(const Machine& m) const override { return TurboDiskUnpaced(m, disk); }
    bool HasBootMedium() const override { return disk.Drive1.HasDisk(); }
    uint8_t StateVersion() const override { return 1; }
    std::vector<uint8_t> SaveState(const Machine& m) const override;
    bool LoadState(const Machine& m, uint8_t version, const std::vector<uint8_t>& state) override;
    bool LoadEarlierChunk(uint8_t kind, uint8_t version, const std::vector<uint8_t>& body) override;
    void Restored(Machine& m) override;

    DiskII disk;

  private:
    std::shared_ptr<FileWriter> writer_; // the machine's, once the card may have queued to it
    // What a restored session recorded of each drive's file, for Restored.
    FileRecord recorded_[2];
    bool restored_ = false; // a session put drive records in the drives
};

std::unique_ptr<Card> MakeDiskIICard();

// The controller of the Disk II card in that slot, or null.
DiskII* DiskIIInSlot(Machine& m, int slot);
const DiskII* DiskIIInSlot(const Machine& m, int slot);
// The controller the drives of the programs' usual options and keys are: slot 6's, else the
// first Disk II from slot 1 up; null when there is none.
DiskII* MainDiskII(Machine& m);
const DiskII* MainDiskII(const Machine& m);
// The slot of that controller, -1 none.
int MainDiskIISlot(const Machine& m);
