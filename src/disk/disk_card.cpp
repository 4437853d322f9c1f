// The Disk II controller as the card of its slot; its state is the machine's DiskII.
#include "disk/disk.h"
#include "machine/card.h"
#include "machine/machine.h"

namespace {
class DiskIICard : public Card {
  public:
    const char* Name() const override { return "Disk II"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override { return IORdDisk(m, low); }
    void WriteIO(Machine& m, uint8_t low, uint8_t value) override { IOWrDisk(m, low, value); }
};
} // namespace

std::unique_ptr<Card> MakeDiskIICard() {
    return std::make_unique<DiskIICard>();
}
