// The hard-disk card: a ProDOS block device of two units in slot 7, with a slot ROM of our own
// (firmware/harddisk.s). Images are ProDOS-order volumes (.hdv, .po, .2mg) of 140 KiB to
// 32 MiB, held in memory and written back, crash-safe: by the disk writer thread once writes
// have stopped for half a second of emulated time, and when the image leaves the unit and
// before a freeze. A frozen session
// keeps each unit's path and what was seen of its file, and loads the file again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/machine/card.h"
#include "core/machine/file_writer.h"

struct Machine;

constexpr int HardDiskSlot = 7;
constexpr int HardDiskUnits = 2;
constexpr int64_t HardDiskMinBytes = 143360;            // a 5.25-inch ProDOS volume
constexpr int64_t HardDiskMaxBytes = int64_t{32} << 20; // the most blocks ProDOS addresses

struct HardDiskUnit {
    std::string path; // empty: no image
    std::vector<uint8_t> file;
    size_t offset = 0; // the volume's blocks inside the file (after a 2MG header)
    uint32_t blocks = 0;
    // The file is read-only, marked locked, held elsewhere, or not the one a restored session
    // saw (then nothing is written to it until it is loaded again).
    bool protect = false;
    bool heldElsewhere = false; // another program or drive held the file's lock at the load
    int lockFd = -1;
    bool modified = false;
    FileSeen seen;                     // the file at the load or the last write-back
    int64_t quietCycles = 0;           // emulated time since the last write
    std::atomic<uint32_t> accesses{0}; // block transfers: the panel's activity light
};

class HardDiskCard : public Card {
  public:
    ~HardDiskCard() override;
    const char* Name() const override { return "hard-disk"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override;
    void WriteIO(Machine&, uint8_t, uint8_t) override {}
    const uint8_t* SlotRom() const override;
    void AfterSlice(Machine& m, int64_t cycles) override;
    uint8_t StateVersion() const override { return 1; }
    std::vector<uint8_t> SaveState(const Machine& m) const override;
    bool LoadState(const Machine& m, uint8_t version, const std::vector<uint8_t>& state) override;
    void Freezing(Machine& m) override;
    void Restored(Machine& m) override;
    // Writes back and empties every unit; false when a write-back failed.
    bool Stop(Machine& m) override;

    // Puts the image at path into unit (0 or 1), the image there first written back: empty
    // when loaded, else why not (the unit is then empty).
    std::string Load(int unit, const std::string& path);
    // Writes the unit's image back when it was modified and empties the unit: false when the
    // write-back failed (the changes go to NAME.recovered when they can).
    bool Eject(int unit);
    const HardDiskUnit& Unit(int unit) const { return units_[unit]; }

  private:
    // Writes the unit's file with the content (on the disk writer, or with the writer idle).
    static int WriteFile(HardDiskUnit& unit, const std::vector<uint8_t>& content,
                         std::vector<DiskAlert>& alerts);
    bool WriteBack(HardDiskUnit& unit);
    uint8_t Execute(Machine& m);

    HardDiskUnit units_[HardDiskUnits];
    // A restored session's unit: its file and what the session saw of it (path empty: none).
    struct Recorded {
        std::string path;
        FileSeen seen;
    } recorded_[HardDiskUnits];
    uint32_t lastBlocks_ = 0;
    std::shared_ptr<FileWriter> writer_; // the machine's, once a write-back was queued
};

std::unique_ptr<Card> MakeHardDiskCard();

// The hard-disk card of the machine (slot 7 first, then any slot), or null.
HardDiskCard* FindHardDisk(Machine& m);
// The card, put in slot 7 when the machine has none there (null when slot 7 holds another card).
HardDiskCard* HardDiskInSlot7(Machine& m);
// Why the file at path is not an image for the hard disk (empty when it is one).
std::string HardDiskImageProblem(const std::string& path);
// Whether the file is a ProDOS volume too large for a Disk II that the hard disk takes.
bool IsHardDiskVolume(const std::string& path);
// Puts such a volume in the first empty unit of the hard disk (unit 1 when both are full),
// with a notice that says so: false when it could not go there (the notice says why).
bool MoveToHardDisk(Machine& m, const std::string& path);
