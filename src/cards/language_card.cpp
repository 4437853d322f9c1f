#include "cards/language_card.h"

#include <cstring>

#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/session/field_io.h"
#include "core/session/session_format.h"

namespace {

class LanguageCard : public Card {
  public:
    LanguageCardState state;

    const char* Name() const override { return "language-card"; }
    // Its switches are its whole interface: they drive no data onto the bus.
    uint8_t ReadIO(Machine& m, uint8_t low) override {
        Switch(m, low, false);
        return 0x80;
    }
    void WriteIO(Machine& m, uint8_t low, uint8_t) override { Switch(m, low, true); }
    void ResetMemory(Machine&) override {
        state.readRam = 0;
        state.writeEnabled = 1;
        state.preWrite = 0;
        state.bankOne = 0;
    }
    void MapMemory(Machine& m) override {
        uint8_t* d000 = state.ram + (state.bankOne ? 0x1000 : 0);
        uint8_t* e000 = state.ram + 0x2000;
        if (state.readRam) {
            MapRamReads(m.memory, 0xD0, 0x10, d000);
            MapRamReads(m.memory, 0xE0, 0x20, e000);
        } else {
            MapRomReads(m.memory, 0xD0, 0x30, m.memory.rom + 0x1000);
        }
        MapWrites(m.memory, 0xD0, 0x10, state.writeEnabled ? d000 : nullptr);
        MapWrites(m.memory, 0xE0, 0x20, state.writeEnabled ? e000 : nullptr);
    }
    uint8_t* BankCell(int bank, uint16_t address) override {
        if (address < 0xD000) return nullptr;
        if (address >= 0xE000) return state.ram + (address - 0xC000);
        return state.ram + (bank == 1 ? 0x1000 : 0) + (address & 0x0FFF);
    }

    // Its state: the 16 KiB, then the switch word (bit 0 bank 1, 16 RAM read, 17 writing
    // enabled, 18 the pre-write flip-flop), as earlier builds kept them in the machine's state.
    uint8_t StateVersion() const override { return 1; }
    std::vector<uint8_t> SaveState(const Machine&) const override {
        SessionBytes out;
        WriteBytes(out, state.ram, sizeof state.ram);
        WriteInt32(out, SwitchWord());
        return out;
    }
    bool LoadState(const Machine&, uint8_t version, const std::vector<uint8_t>& bytes) override {
        if (version == 0) return bytes.empty(); // earlier builds: in the machine state
        StateReader in{bytes};
        return version == 1 && TakeRamAndSwitches(in) && in.AtEnd();
    }
    // The machine state of earlier builds: $D000-$FFFF as the processor read it, then the same
    // state. The processor's view held the banks it read as they were then.
    bool LoadEarlierChunk(uint8_t kind, uint8_t version,
                          const std::vector<uint8_t>& body) override {
        using namespace session_format;
        if (kind != kMachineKind || version != kEarlierMachineVersion) return false;
        StateReader in{body};
        uint8_t shown[0x3000];
        if (!in.Take(shown, sizeof shown) || !TakeRamAndSwitches(in) || !in.AtEnd()) return false;
        if (state.readRam) {
            std::memcpy(state.ram + (state.bankOne ? 0x1000 : 0), shown, 0x1000);
            std::memcpy(state.ram + 0x2000, shown + 0x1000, 0x2000);
        }
        return true;
    }

  private:
    uint32_t SwitchWord() const {
        return (state.bankOne ? 1u : 0) | (state.readRam ? 1u << 16 : 0) |
               (state.writeEnabled ? 1u << 17 : 0) | (state.preWrite ? 1u << 18 : 0);
    }
    bool TakeRamAndSwitches(StateReader& in) {
        LanguageCardState taken;
        if (!in.Take(taken.ram, sizeof taken.ram) || !in.Left(4)) return false;
        auto word = static_cast<uint32_t>(in.Get(4));
        taken.bankOne = word & 1;
        taken.readRam = (word >> 16) & 1;
        taken.writeEnabled = (word >> 17) & 1;
        taken.preWrite = (word >> 18) & 1;
        state = taken;
        return true;
    }

    // A read or a write of $C080 + low selects the read source and the bank alike; only two
    // successive reads of odd addresses enable writing.
    void Switch(Machine& m, uint8_t low, bool write) {
        int mode = low & 3;
        state.readRam = mode == 0 || mode == 3;
        state.bankOne = (low >> 3) & 1;
        // The pre-write flip-flop is set by a read of an odd address and cleared by any write
        // or even access; a read of an odd address with it set enables writing. Only an even
        // access disables writing.
        if (write) {
            state.preWrite = 0;
            if (!(low & 1)) state.writeEnabled = 0;
        } else if (low & 1) {
            if (state.preWrite) state.writeEnabled = 1;
            state.preWrite = 1;
        } else {
            state.writeEnabled = 0;
            state.preWrite = 0;
        }
        MapMemory(m);
    }
};

LanguageCard* CardOf(const Machine& m) {
    return dynamic_cast<LanguageCard*>(m.cards.card[0].get());
}

} // namespace

std::unique_ptr<Card> MakeLanguageCard() {
    return std::make_unique<LanguageCard>();
}

LanguageCardState* LanguageCardOf(Machine& m) {
    LanguageCard* card = CardOf(m);
    return card ? &card->state : nullptr;
}

const LanguageCardState* LanguageCardOf(const Machine& m) {
    const LanguageCard* card = CardOf(m);
    return card ? &card->state : nullptr;
}

void MapLanguageCard(Machine& m) {
    if (LanguageCard* card = CardOf(m)) card->MapMemory(m);
}
