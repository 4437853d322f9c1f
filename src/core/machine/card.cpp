#include "core/machine/card.h"

#include <cstring>

#include "core/machine/machine.h"

namespace {
constexpr uint16_t ExpansionStart = 0xC800;
constexpr uint16_t ExpansionSize = 0x800;
constexpr uint16_t ExpansionRelease = 0xCFFF;

int SlotOfIOLine(uint8_t low) {
    return (low >> 4) & 7;
}
} // namespace

void SelectExpansionRom(Machine& m, int slot) {
    if (m.cards.expansionOwner == slot) return;
    const uint8_t* rom = slot >= 0 ? m.cards.card[slot]->ExpansionRom() : nullptr;
    std::memcpy(m.MEM + ExpansionStart, rom ? rom : m.ROM + (ExpansionStart - 0xC000),
                ExpansionSize);
    m.cards.expansionOwner = rom ? slot : -1;
}

const CardKind* FindCardKind(const std::string& name) {
    for (size_t i = 0; i < CardKindCount; i++)
        if (name == CardKinds[i].name) return &CardKinds[i];
    return nullptr;
}

SlotLayout DefaultSlotLayout() {
    SlotLayout layout;
    for (size_t i = 0; i < CardKindCount; i++)
        if (CardKinds[i].defaultSlot >= 0) layout[CardKinds[i].defaultSlot] = CardKinds[i].name;
    return layout;
}

// $Cn00-$CnFF: the card's ROM, else the image's page, unless that page is the ROM of a kind of
// card (then nothing: zeros, as in the images' empty slot pages).
void ShowSlotPage(Machine& m, int slot) {
    const uint8_t* rom = m.ROM + 0x100 * slot;
    for (size_t i = 0; i < CardKindCount; i++)
        if (CardKinds[i].imagePage == slot) rom = nullptr;
    if (const Card* card = m.cards.card[slot].get()) {
        const CardKind* kind = FindCardKind(card->Name());
        if (const uint8_t* page = card->PageFor(m))
            rom = page;
        else if (kind && kind->imagePage > 0)
            rom = m.ROM + 0x100 * kind->imagePage;
        else if (card->SlotRom())
            rom = card->SlotRom();
    }
    uint8_t* page = m.MEM + 0xC000 + 0x100 * slot;
    if (rom)
        std::memcpy(page, rom, 0x100);
    else
        std::memset(page, 0, 0x100);
}

namespace {
void ShowSlotPages(Machine& m) {
    for (int slot = 1; slot < 8; slot++)
        ShowSlotPage(m, slot);
}
} // namespace

void InstallCard(Machine& m, int slot, std::unique_ptr<Card> card) {
    if (slot < 0 || slot > 7) return;
    if (m.cards.expansionOwner == slot) SelectExpansionRom(m, -1);
    m.cards.card[slot] = std::move(card);
    m.cards.irq &= static_cast<uint8_t>(~(1 << slot));
    m.cards.nmi &= static_cast<uint8_t>(~(1 << slot));
    ShowSlotPages(m);
}

void CopyCardRoms(Machine& m) {
    ShowSlotPages(m);
    m.cards.expansionOwner = -2; // whatever is there now gives way to the image
    SelectExpansionRom(m, -1);
}

void InstallCards(Machine& m, const SlotLayout& layout) {
    for (int slot = 0; slot < 8; slot++) {
        const CardKind* kind = FindCardKind(layout[slot]);
        InstallCard(m, slot, kind ? kind->make() : nullptr);
    }
}

SlotLayout CurrentSlotLayout(const Machine& m) {
    SlotLayout layout;
    for (int slot = 0; slot < 8; slot++)
        if (m.cards.card[slot]) layout[slot] = m.cards.card[slot]->Name();
    return layout;
}

void SetInterruptLine(Machine& m, int slot, InterruptLine line, bool active) {
    uint8_t& lines = line == InterruptLine::Irq ? m.cards.irq : m.cards.nmi;
    auto bit = static_cast<uint8_t>(1 << (slot & 7));
    lines = active ? static_cast<uint8_t>(lines | bit) : static_cast<uint8_t>(lines & ~bit);
}

// An empty slot drives nothing: the processor reads the byte the video scanner fetched.
uint8_t ReadSlotIO(Machine& m, uint8_t low) {
    Card* card = m.cards.card[SlotOfIOLine(low)].get();
    return card ? card->ReadIO(m, low) : FloatingBus(m);
}

void WriteSlotIO(Machine& m, uint8_t low, uint8_t value) {
    if (Card* card = m.cards.card[SlotOfIOLine(low)].get()) card->WriteIO(m, low, value);
}

void TouchSlotSpace(Machine& m, uint16_t address) {
    if (address == ExpansionRelease) {
        SelectExpansionRom(m, -1);
        return;
    }
    if (address >= ExpansionStart) return;
    int slot = (address >> 8) & 7;
    if (m.cards.card[slot] && m.cards.card[slot]->ExpansionRom()) SelectExpansionRom(m, slot);
}

uint8_t ReadSlotSpace(Machine& m, uint16_t address) {
    TouchSlotSpace(m, address);
    return m.MEM[address];
}

void CardsAfterSlice(Machine& m, int64_t cycles) {
    for (auto& card : m.cards.card)
        if (card) card->AfterSlice(m, cycles);
}

void ResetCards(Machine& m) {
    for (auto& card : m.cards.card)
        if (card) card->Reset(m);
}
