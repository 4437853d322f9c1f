/*
 * Keeps the cards in the eight slots and connects them to the address space and the interrupt
 * lines. Installing a card updates the slot's bits in m.cards, which the access and interrupt
 * paths test instead of asking the card each time, and maps the ROM pages again. Accesses to
 * $C100-$CFFF first settle who owns the shared expansion ROM space, then reach a card's registers
 * or mapped memory. Scheduled interrupts wait in irqAt until ArriveInterrupts turns them into
 * active lines.
 */
#include "core/machine/card.h"

#include <algorithm>

#include "core/machine/machine.h"
#include "core/machine/memory.h"

namespace {
// Mapped in place like a card's page, so it needs the same alignment: the interpreter takes the
// low byte of its code pointer as that of PC.
alignas(256) constexpr uint8_t EmptyPage[256] = {};
constexpr uint16_t ExpansionStart = 0xC800;
constexpr uint16_t ExpansionSize = 0x800;
constexpr uint16_t ExpansionRelease = 0xCFFF;

// The mask drops the bit that $80-$FF share: low $E5 gives $E, then slot 6.
int SlotOfIOLine(uint8_t low) {
    return (low >> 4) & 7;
}
} // namespace

void SelectExpansionRom(Machine& m, int slot) {
    // Accesses to a slot's page come here again and again; the mapping changes only with the
    // owner. A slot of 0 or more must hold a card.
    if (m.cards.expansionOwner == slot) return;
    const uint8_t* rom = slot >= 0 ? m.cards.card[slot]->ExpansionRom() : nullptr;
    MapRomReads(m.memory, ExpansionStart >> 8, ExpansionSize >> 8,
                rom ? rom : m.memory.rom + (ExpansionStart - 0xC000));
    m.cards.expansionOwner = rom ? slot : -1;
}

// Returns the table's own row, so callers can compare kinds by pointer, whichever of the two names
// was used.
const CardKind* FindCardKind(const std::string& name) {
    for (size_t i = 0; i < CardKindCount; i++) {
        const CardKind& kind = CardKinds[i];
        if (name == kind.name || (kind.formerName && name == kind.formerName)) return &kind;
    }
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
    const uint8_t* rom = m.memory.rom + 0x100 * slot;
    // An image page that belongs to a kind of card is hidden even when no such card is installed.
    for (size_t i = 0; i < CardKindCount; i++)
        if (CardKinds[i].imagePage == slot) rom = nullptr;
    if (const Card* card = m.cards.card[slot].get()) {
        const CardKind* kind = FindCardKind(card->Name());
        // The first source that applies wins: the card's page of the moment, the image page of its
        // kind, then its own ROM. With none of them, the choice made above stands. A card with
        // imagePage 6 in slot 5 shows the image's $C600 bytes at $C500.
        if (const uint8_t* page = card->PageFor(m))
            rom = page;
        else if (kind && kind->imagePage > 0)
            rom = m.memory.rom + 0x100 * kind->imagePage;
        else if (card->SlotRom())
            rom = card->SlotRom();
    }
    MapRomReads(m.memory, 0xC0 + slot, 1, rom ? rom : EmptyPage);
}

namespace {
void ShowSlotPages(Machine& m) {
    for (int slot = 1; slot < 8; slot++)
        ShowSlotPage(m, slot);
}
} // namespace

void InstallCard(Machine& m, int slot, std::unique_ptr<Card> card) {
    if (slot < 0 || slot > 7) return;
    // Must come before the old card is destroyed, as $C800-$CFFF may still be mapped to its ROM.
    if (m.cards.expansionOwner == slot) SelectExpansionRom(m, -1);
    m.cards.card[slot] = std::move(card);
    // Clears what the old card left behind: for slot 6 the mask is $BF, so the other slots keep
    // their bits.
    auto others = static_cast<uint8_t>(~(1 << slot));
    m.cards.irq &= others;
    m.cards.nmi &= others;
    m.cards.pageIO &= others;
    m.cards.sound &= others;
    if (const Card* added = m.cards.card[slot].get()) {
        auto bit = static_cast<uint8_t>(1 << slot);
        if (added->SlotPageIO()) m.cards.pageIO |= bit;
        if (added->HasSound()) m.cards.sound |= bit;
    }
    // Cancels the old card's timer, which would otherwise raise the line for the new one.
    ScheduleInterrupt(m, slot, INT64_MAX);
    ShowSlotPages(m);
    MapCardBanks(m);
}

void CopyCardRoms(Machine& m) {
    ShowSlotPages(m);
    // Neither a slot nor -1, so the early return in SelectExpansionRom cannot skip the mapping.
    m.cards.expansionOwner = -2; // whatever is there now gives way to the image
    SelectExpansionRom(m, -1);
}

void InstallCards(Machine& m, const SlotLayout& layout) {
    for (int slot = 0; slot < 8; slot++) {
        const CardKind* kind = FindCardKind(layout[slot]);
        const Card* there = m.cards.card[slot].get();
        // Compared by kind, so a layout with a former name also keeps the card and its state.
        if (there && kind && kind == FindCardKind(there->Name())) continue;
        InstallCard(m, slot, kind ? kind->make() : nullptr);
        if (kind) m.cards.card[slot]->Reset(m);
    }
}

SlotLayout CurrentSlotLayout(const Machine& m) {
    SlotLayout layout;
    for (int slot = 0; slot < 8; slot++)
        if (m.cards.card[slot]) layout[slot] = m.cards.card[slot]->Name();
    return layout;
}

// With two cards of a kind, the lowest slot is returned. A card whose name is not in the table is
// still found by that exact name.
int SlotOfCard(const Machine& m, const std::string& name) {
    const CardKind* kind = FindCardKind(name);
    for (int slot = 0; slot < 8; slot++) {
        const Card* card = m.cards.card[slot].get();
        if (card && (name == card->Name() || (kind && FindCardKind(card->Name()) == kind)))
            return slot;
    }
    return -1;
}

void SetInterruptLine(Machine& m, int slot, InterruptLine line, bool active) {
    uint8_t& lines = line == InterruptLine::Irq ? m.cards.irq : m.cards.nmi;
    auto bit = static_cast<uint8_t>(1 << (slot & 7));
    // The slots share one NMI line, so only the first to pull it makes an edge: with slot 3
    // holding it ($08), slot 5 changes the bits to $28 but requests nothing new.
    if (line == InterruptLine::Nmi && active && !lines) m.cpu.nmiPending = true; // an edge
    lines = active ? static_cast<uint8_t>(lines | bit) : static_cast<uint8_t>(lines & ~bit);
}

void ScheduleInterrupt(Machine& m, int slot, int64_t cycle) {
    m.cards.irqAt[slot & 7] = cycle;
    // Searched afresh, since the time just replaced may have been the earliest.
    m.cards.nextIrqAt = INT64_MAX;
    for (int64_t at : m.cards.irqAt)
        m.cards.nextIrqAt = std::min(m.cards.nextIrqAt, at);
}

void ArriveInterrupts(Machine& m, int64_t cycle) {
    if (m.cards.nextIrqAt > cycle) return;
    for (int slot = 0; slot < 8; slot++)
        if (m.cards.irqAt[slot] <= cycle) {
            SetInterruptLine(m, slot, InterruptLine::Irq, true);
            // Each schedule fires once; the line itself stays active until it is released through
            // SetInterruptLine or the card is replaced.
            ScheduleInterrupt(m, slot, INT64_MAX);
        }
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
    // Accesses within $C800-$CFFE leave the owner as it is, and so does the page of a card without
    // expansion ROM.
    if (address >= ExpansionStart) return;
    int slot = (address >> 8) & 7;
    if (m.cards.card[slot] && m.cards.card[slot]->ExpansionRom()) SelectExpansionRom(m, slot);
}

namespace {
// The slot of a $Cn00-$CnFF address whose card has registers there, else -1.
int PageIOSlot(const Machine& m, uint16_t address) {
    int slot = (address >> 8) & 7;
    // The address test is needed because the slot bits repeat above $C7FF: $CE00 would also give
    // slot 6.
    return address < ExpansionStart && (m.cards.pageIO >> slot & 1) ? slot : -1;
}
} // namespace

uint8_t ReadSlotSpace(Machine& m, uint16_t address) {
    // Done before the read, so a read of $CFFF already gives the firmware image's byte.
    TouchSlotSpace(m, address);
    int slot = PageIOSlot(m, address);
    if (slot >= 0) return m.cards.card[slot]->ReadSlotPage(m, static_cast<uint8_t>(address));
    return ReadMemory(m, address);
}

void WriteSlotSpace(Machine& m, uint16_t address, uint8_t value) {
    TouchSlotSpace(m, address);
    int slot = PageIOSlot(m, address);
    // Without registers there the write is dropped, but it has still selected or released the
    // expansion ROM.
    if (slot >= 0) m.cards.card[slot]->WriteSlotPage(m, static_cast<uint8_t>(address), value);
}

void CardsAfterSlice(Machine& m, int64_t cycles) {
    for (auto& card : m.cards.card)
        if (card) card->AfterSlice(m, cycles);
}

void ResetCards(Machine& m) {
    for (auto& card : m.cards.card)
        if (card) card->Reset(m);
}
