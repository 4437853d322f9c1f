/*
 * Turns a machine into a description and a description back into a machine. A change starts from
 * DescribeMachine, is made on that copy, and goes back through ApplyDescription, which has
 * InstallCards fill the slots. RAM size and slot 0 are one fact, kept in ramKiB: WithCards derives
 * it from a layout and CardsOf puts the slot 0 card back. ApplyRunChoices notes the cards it
 * replaces in runOnly, from which SavedCards rebuilds the settings' layout; ChangeDescription
 * drops those notes.
 */
#include "core/machine/description.h"

#include <algorithm>
#include <cstdio>

#include "core/machine/machine.h"

MachineDescription DefaultDescription() {
    return WithCards(MachineDescription{}, DefaultSlotLayout());
}

// A defaultSlot of 0 marks the slot 0 card; a negative one still goes in slots 1-7 but has no
// default there.
bool GoesInSlots(const CardKind& kind) {
    return kind.defaultSlot != 0;
}

const CardKind& SlotZeroCard() {
    const CardKind* zero = CardKinds;
    while (GoesInSlots(*zero))
        zero++;
    return *zero;
}

std::string SlotCardNames() {
    std::string names;
    for (size_t i = 0; i < CardKindCount; i++)
        if (GoesInSlots(CardKinds[i]))
            names += (names.empty() ? "" : ", ") + std::string(CardKinds[i].name);
    return names;
}

std::string CardsHelp() {
    std::string help = "cards (--slot N=NAME; slot 0 holds the " +
                       std::string(SlotZeroCard().name) + " with --ram 64):\n";
    for (size_t i = 0; i < CardKindCount; i++) {
        const CardKind& kind = CardKinds[i];
        if (!GoesInSlots(kind)) continue;
        std::string where = kind.defaultSlot > 0
                                ? "slot " + std::to_string(kind.defaultSlot) + " by default"
                                : "in no slot by default";
        char line[160];
        std::snprintf(line, sizeof line, "  %-22s %s (%s)\n", kind.name, kind.title, where.c_str());
        help += line;
    }
    return help;
}

SlotLayout CardsOf(const MachineDescription& d) {
    SlotLayout cards = d.cards;
    // Whatever d.cards[0] held is overwritten, so ramKiB alone decides slot 0: 64 gives the card's
    // name, 48 an empty slot.
    cards[0] = d.ramKiB == FullRamKiB ? SlotZeroCard().name : "";
    return cards;
}

MachineDescription WithCards(MachineDescription d, const SlotLayout& cards) {
    d.ramKiB = FindCardKind(cards[0]) == &SlotZeroCard() ? FullRamKiB : SmallRamKiB;
    d.cards = cards;
    // Cleared because ramKiB already says it, and the defaulted == would otherwise tell apart two
    // descriptions of the same machine.
    d.cards[0].clear();
    return d;
}

void PlaceCard(SlotLayout& layout, int slot, const CardKind* kind) {
    // The kind is cleared from the whole layout before the slot is written; the other order would
    // wipe the card just placed.
    if (kind)
        for (std::string& name : layout)
            if (FindCardKind(name) == kind) name.clear();
    layout[slot] = kind ? kind->name : "";
}

bool SetCardIn(MachineDescription& d, const CardKind& kind, bool in) {
    auto there = std::find_if(d.cards.begin() + 1, d.cards.end(), [&kind](const std::string& name) {
        return FindCardKind(name) == &kind;
    });
    if (!in) {
        if (there != d.cards.end()) there->clear();
        return false;
    }
    if (there != d.cards.end()) return true;
    int slot = kind.defaultSlot;
    // The default slot is tried first, then 1 upwards. With a default of 6 taken, 1 taken and 2
    // empty, slot goes 6, 1, 2 and the loop stops; with all full it ends at 7, still taken, which
    // the next test turns down.
    for (int free = 1; free < 8 && (slot < 1 || !d.cards[slot].empty()); free++)
        slot = free;
    if (slot < 1 || !d.cards[slot].empty()) return false;
    d.cards[slot] = kind.name;
    return true;
}

MachineDescription DescribeMachine(const Machine& m) {
    MachineDescription d = WithCards(MachineDescription{}, CurrentSlotLayout(m));
    d.model = m.model;
    d.processor = m.cpu.CMOS.load() ? ProcessorKind::Cmos65C02 : ProcessorKind::Nmos6502;
    d.firmware = m.firmware;
    return d;
}

void ApplyDescription(Machine& m, const MachineDescription& d) {
    m.model = d.model;
    m.cpu.CMOS.store(d.processor == ProcessorKind::Cmos65C02 ? 1 : 0);
    m.firmware = d.firmware;
    SlotLayout cards = CardsOf(d);
    // A card of slot 0 goes nowhere else, and slot 0 takes no other.
    for (int slot = 1; slot < 8; slot++)
        if (const CardKind* kind = FindCardKind(cards[slot]); kind && !GoesInSlots(*kind))
            cards[slot].clear();
    InstallCards(m, cards);
}

void ChangeDescription(Machine& m, const MachineDescription& d) {
    ApplyDescription(m, d);
    m.runOnly = {};
}

bool SetCardIn(Machine& m, const std::string& name, bool in) {
    const CardKind* kind = FindCardKind(name);
    if (!kind || !GoesInSlots(*kind)) return false;
    MachineDescription d = DescribeMachine(m);
    bool placed = SetCardIn(d, *kind, in);
    ChangeDescription(m, d);
    return placed;
}

SlotLayout SavedCards(const Machine& m) {
    SlotLayout cards = CurrentSlotLayout(m);
    // Bit n of which stands for slot n: 0x40 replaces only slot 6 with its saved card.
    for (int slot = 0; slot < 8; slot++)
        if (m.runOnly.which >> slot & 1) cards[slot] = m.runOnly.saved[slot];
    return cards;
}

std::string RunChoices::ChooseSlot(const std::string& text) {
    size_t equals = text.find('=');
    std::string number = text.substr(0, equals);
    if (equals == std::string::npos || number.size() != 1 || number[0] < '1' || number[0] > '7')
        return "not N=NAME with a slot N from 1 to 7 (the cards: " + SlotCardNames() +
               "; nothing after = empties the slot)";
    // Only one character from 1 to 7 gets here, so the digit indexes card directly; "06=" and "0="
    // were refused above.
    int slot = number[0] - '0';
    std::string name = text.substr(equals + 1);
    const CardKind* kind = FindCardKind(name);
    if (!name.empty() && (!kind || !GoesInSlots(*kind)))
        return "no card is named \"" + name + "\" (the cards: " + SlotCardNames() + ")";
    if (card[slot]) return "slot " + std::to_string(slot) + " is chosen twice";
    card[slot] = kind ? kind->name : "";
    return {};
}

std::string RunChoices::ChooseRam(const std::string& text) {
    if (text == std::to_string(SmallRamKiB))
        ramKiB = SmallRamKiB;
    else if (text == std::to_string(FullRamKiB))
        ramKiB = FullRamKiB;
    else
        return "not " + std::to_string(SmallRamKiB) + " (KiB, no " + SlotZeroCard().name + ") or " +
               std::to_string(FullRamKiB) + " (the " + SlotZeroCard().name + " in slot 0)";
    return {};
}

MachineDescription RunChoices::Over(MachineDescription d) const {
    if (ramKiB) d.ramKiB = ramKiB;
    for (int slot = 1; slot < 8; slot++)
        if (card[slot]) d.cards[slot] = *card[slot]; // the other slots keep their cards
    return d;
}

void ApplyRunChoices(Machine& m, const RunChoices& choices) {
    MachineDescription settled = DescribeMachine(m);
    MachineDescription run = choices.Over(settled);
    SlotLayout before = CardsOf(settled), after = CardsOf(run);
    // Slot 0 is compared too, so choosing 48 over 64 is noted as its card going out. A slot
    // already marked keeps its first saved card: on a second call, before holds the run's card,
    // not the settings' one.
    for (int slot = 0; slot < 8; slot++)
        if (before[slot] != after[slot] && !(m.runOnly.which >> slot & 1)) {
            m.runOnly.which |= static_cast<uint8_t>(1 << slot);
            m.runOnly.saved[slot] = before[slot];
        }
    // ChangeDescription would clear the notes just made.
    ApplyDescription(m, run);
}
