#include "cards/language_card.h"

#include "core/machine/machine.h"

#include <cstring>

#include "core/machine/bus.h"
#include "core/machine/card.h"

namespace {
uint8_t* Bank(Machine& m, int page) {
    return m.lc.RAMLan + (page ? 0x1000 : 0);
}
} // namespace

void CommuteIn(Machine& m, int page) {
    std::memcpy(m.MEM + 0xD000, Bank(m, page), 0x1000);
    std::memcpy(m.MEM + 0xE000, m.lc.RAMLan + 0x2000, 0x2000);
}

void CommuteOut(Machine& m, int page) {
    std::memcpy(Bank(m, page), m.MEM + 0xD000, 0x1000);
    std::memcpy(m.lc.RAMLan + 0x2000, m.MEM + 0xE000, 0x2000);
    std::memcpy(m.MEM + 0xD000, m.ROM + 0x1000, 0x3000);
}

void CommutePage(Machine& m, int page) {
    std::memcpy(Bank(m, page), m.MEM + 0xD000, 0x1000);
    std::memcpy(m.MEM + 0xD000, Bank(m, 1 - page), 0x1000);
}

void IOLan(Machine& m, uint8_t low, bool write) {
    int page = (low >> 3) & 1;
    int mode = low & 3;
    bool readRam = mode == 0 || mode == 3;
    if (readRam) {
        if (!m.lc.IOLanRead)
            CommuteIn(m, page);
        else if (page != m.lc.IOLanPage)
            CommutePage(m, m.lc.IOLanPage);
        m.lc.IOLanRead = 1;
    } else {
        if (m.lc.IOLanRead) CommuteOut(m, m.lc.IOLanPage);
        m.lc.IOLanRead = 0;
    }
    // The pre-write flip-flop is set by a read of an odd address and cleared by any write
    // or even access; a read of an odd address with it set enables writing. Only an even
    // access disables writing.
    if (write) {
        m.lc.IOLanWriteBis = 0;
        if (!(low & 1)) m.lc.IOLanWrite = 0;
    } else if (low & 1) {
        if (m.lc.IOLanWriteBis) m.lc.IOLanWrite = 1;
        m.lc.IOLanWriteBis = 1;
    } else {
        m.lc.IOLanWrite = 0;
        m.lc.IOLanWriteBis = 0;
    }
    m.lc.IOLanPage = page;
}

namespace {
// Its switches are its whole interface: they drive no data onto the bus.
class LanguageCard : public Card {
  public:
    const char* Name() const override { return "language-card"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override {
        IOLan(m, low, false);
        return 0x80;
    }
    void WriteIO(Machine& m, uint8_t low, uint8_t) override { IOLan(m, low, true); }
};
} // namespace

std::unique_ptr<Card> MakeLanguageCard() {
    return std::make_unique<LanguageCard>();
}
