// The Disk II controller as the card of its slot; its state is the machine's DiskII.
#include "cards/disk_ii/disk.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"

namespace {
class DiskIICard : public Card {
  public:
    const char* Name() const override { return "disk-ii"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override { return IORdDisk(m, low); }
    void WriteIO(Machine& m, uint8_t low, uint8_t value) override { IOWrDisk(m, low, value); }
    // A 13-sector disk in drive 1 boots with the 13-sector boot page; others with the image's.
    const uint8_t* PageFor(const Machine& m) const override {
        return HoldsThirteenSectorDisk(m.disk.Drive1) ? BuiltinThirteenSectorBoot : nullptr;
    }
};
} // namespace

std::unique_ptr<Card> MakeDiskIICard() {
    return std::make_unique<DiskIICard>();
}
