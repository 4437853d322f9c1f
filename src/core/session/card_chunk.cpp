/*
 * Turns the cards in the slots into the body of a session chunk and back. Writing asks each card
 * for its state; reading makes new cards through the lookup, has them load their states and
 * collects them in StagedCards, with the machine only read. Installing then moves the staged cards
 * into the slots, and the shared lines and expansion ROM are set last, because they refer to cards
 * that must already be there.
 */
#include "core/session/card_chunk.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "core/session/field_io.h"
#include "core/session/session_format.h"

using namespace session_format;

// Body: the slot whose expansion ROM is shown (kNoExpansionOwner none), the IRQ and NMI lines
// (a bit a slot), the count of cards, then for each card in slot order: its slot, its name and
// NUL, its state version, the state's length and bytes.
void WriteCardsBody(const Machine& m, SessionBytes& out) {
    const Slots& slots = m.cards;
    uint8_t count = 0;
    // The count stands ahead of the cards in the body, so it is taken in a pass of its own, with
    // the same test for an empty slot as the loop below.
    for (const auto& card : slots.card)
        count += card ? 1 : 0;
    WriteInt8(out, slots.expansionOwner >= 0 ? static_cast<uint8_t>(slots.expansionOwner)
                                             : kNoExpansionOwner);
    WriteInt8(out, slots.irq);
    WriteInt8(out, slots.nmi);
    WriteInt8(out, count);
    for (int slot = 0; slot < 8; slot++) {
        const Card* card = slots.card[slot].get();
        if (!card) continue;
        // The state is fetched before anything of the card is written, as its length has to
        // precede its bytes.
        std::vector<uint8_t> state = card->SaveState(m);
        WriteInt8(out, static_cast<uint8_t>(slot));
        WriteString(out, card->Name());
        WriteInt8(out, card->StateVersion());
        WriteInt32(out, static_cast<uint32_t>(state.size()));
        WriteBytes(out, state.data(), state.size());
    }
}

StagedCards DefaultStagedCards() {
    StagedCards cards;
    SlotLayout layout = DefaultSlotLayout();
    // A layout entry with no known kind leaves its slot empty.
    for (int slot = 0; slot < 8; slot++)
        if (const CardKind* kind = FindCardKind(layout[slot])) cards.card[slot] = kind->make();
    return cards;
}

namespace {

// A name of at most kMaxCardName bytes with its NUL, before end.
bool ReadName(platform::File* file, int64_t end, std::string& name) {
    name.clear();
    uint8_t byte = 0;
    // The limit includes the NUL: after kMaxCardName bytes without one the loop ends and the name
    // is refused.
    while (BytesLeft(file, end, 1) && static_cast<int64_t>(name.size()) < kMaxCardName &&
           ReadInt8(file, &byte) == 1) {
        if (byte == 0) return true;
        name.push_back(static_cast<char>(byte));
    }
    return false;
}

// The result is always false, so a caller can give its reason and leave in one return.
bool Refuse(std::string* refusal, const std::string& reason) {
    *refusal = reason;
    return false;
}

} // namespace

bool ReadCardsBody(const Machine& m, platform::File* file, int64_t end, uint8_t version,
                   CardLookup lookup, StagedCards& cards, std::string* refusal) {
    // Only a newer version gets a reason of its own; any other mismatch is reported as damage.
    if (version > kCardsVersion)
        return Refuse(refusal, "its cards were written by a newer version of the program (list "
                               "version " +
                                   std::to_string(version) + ", this one reads " +
                                   std::to_string(kCardsVersion) + ")");
    const std::string damaged = "its list of cards is damaged";
    if (version != kCardsVersion) return Refuse(refusal, damaged);
    uint8_t owner = 0, irq = 0, nmi = 0, count = 0;
    // This one check covers the four single-byte reads below, whose results are not looked at.
    if (!BytesLeft(file, end, 4)) return Refuse(refusal, damaged);
    ReadInt8(file, &owner);
    ReadInt8(file, &irq);
    ReadInt8(file, &nmi);
    ReadInt8(file, &count);
    if (count > 8) return Refuse(refusal, damaged);
    uint8_t occupied = 0;
    int last = -1;
    for (int i = 0; i < count; i++) {
        uint8_t slot = 0, stateVersion = 0;
        uint32_t length = 0;
        std::string name;
        // Slots must rise strictly, which rules out duplicates: with last at 3, a second 3 or a 2
        // is refused. Starting last at -1 lets slot 0 through. The 1 + 4 bytes are the state
        // version and the length read next.
        if (!BytesLeft(file, end, 1) || ReadInt8(file, &slot) != 1 || slot <= last || slot > 7 ||
            !ReadName(file, end, name) || !BytesLeft(file, end, 1 + 4))
            return Refuse(refusal, damaged);
        ReadInt8(file, &stateVersion);
        ReadInt32(file, &length);
        // Checked before the vector is made, so a damaged length cannot ask for more memory than
        // the chunk has bytes left.
        if (!BytesLeft(file, end, length)) return Refuse(refusal, damaged);
        std::vector<uint8_t> state(length);
        if (file->Read(state.data(), length) != length) return Refuse(refusal, damaged);
        const CardKind* kind = lookup(name);
        std::string where = " in slot " + std::to_string(slot);
        if (!kind)
            return Refuse(refusal,
                          "it has a card this program does not know, \"" + name + "\"" + where);
        std::unique_ptr<Card> card = kind->make();
        if (!card->LoadState(m, stateVersion, state))
            return Refuse(refusal, "the state of its card \"" + name + "\"" + where +
                                       " cannot be taken (state version " +
                                       std::to_string(stateVersion) + ", " +
                                       std::to_string(length) + " bytes)");
        cards.card[slot] = std::move(card);
        cards.stateVersion[slot] = stateVersion;
        // One bit a slot, laid out like irq and nmi: cards in slots 1 and 6 give 0x42.
        occupied |= static_cast<uint8_t>(1 << slot);
        last = slot;
    }
    // The owner must be a staged card that has an expansion ROM; the range test comes first
    // because owner indexes the array.
    bool ownerValid = owner == kNoExpansionOwner ||
                      (owner < 8 && cards.card[owner] && cards.card[owner]->ExpansionRom());
    // A line may be held only by a slot with a card: with occupied at 0x42, an irq of 0x04 is
    // refused. Bytes left over after the last card are damage too.
    if (file->Position() != end || !ownerValid || (irq & ~occupied) || (nmi & ~occupied))
        return Refuse(refusal, damaged);
    cards.expansionOwner = owner == kNoExpansionOwner ? -1 : owner;
    cards.irq = irq;
    cards.nmi = nmi;
    return true;
}

// All eight slots are handed on, the empty ones as null pointers. The staged cards are moved from,
// so only the lines and the owner in StagedCards are of use afterwards.
void InstallStagedCards(Machine& m, StagedCards& cards) {
    for (int slot = 0; slot < 8; slot++)
        InstallCard(m, slot, std::move(cards.card[slot]));
}

void RestoreSlotLines(Machine& m, const StagedCards& cards) {
    m.cards.irq = cards.irq;
    m.cards.nmi = cards.nmi;
    SelectExpansionRom(m, cards.expansionOwner); // the installs left none selected
}
