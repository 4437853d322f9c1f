// The cards chunk of a frozen session: the card in each slot with its own state, and the lines
// the slots share. A file without it was frozen with the default layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/machine/card.h"
#include "core/platform/files.h"
#include "core/session/field_io.h"

struct Machine;

// The kind of card a session names; FindCardKind for the restores of the programs.
using CardLookup = const CardKind* (*)(const std::string& name);

// Appends the chunk's body.
void WriteCardsBody(const Machine& m, SessionBytes& out);

// The cards of a session, made and given their states, not yet in the machine.
struct StagedCards {
    std::unique_ptr<Card> card[8];
    uint8_t stateVersion[8] = {}; // the version of each card's state in the session
    int expansionOwner = -1;
    uint8_t irq = 0, nmi = 0;
};
// The cards of the default layout, in their power-on state.
StagedCards DefaultStagedCards();

// Reads a chunk of that version whose body ends at end. False, with the reason in *refusal,
// when it is of another version, damaged, names a card the lookup does not know or holds a
// state its card refuses.
bool ReadCardsBody(const Machine& m, platform::File* file, int64_t end, uint8_t version,
                   CardLookup lookup, StagedCards& cards, std::string* refusal);

// Puts the staged cards in their slots, before the machine's memory is restored.
void InstallStagedCards(Machine& m, StagedCards& cards);
// Then drives their lines and shows the expansion ROM they had selected.
void RestoreSlotLines(Machine& m, const StagedCards& cards);
