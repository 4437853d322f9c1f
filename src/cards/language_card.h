// The 16 KiB language card in slot 0: RAM banked in at $D000-$FFFF by its $C080-$C08F switch.
#pragma once

#include <cstdint>
#include <memory>

struct Machine;
class Card;

// The card's RAM and its switch.
struct LanguageCardState {
    alignas(256) uint8_t ram[16384] = {}; // $D000 bank 2, $D000 bank 1, then $E000-$FFFF
    uint8_t readRam = 0;                  // $D000-$FFFF read from the card's RAM (1) or the ROM (0)
    uint8_t writeEnabled = 1;             // writes to $D000-$FFFF go to the card's RAM
    uint8_t preWrite = 0; // the flip-flop an odd read sets: a second one enables writing
    uint8_t bankOne = 0;  // $D000-$DFFF is bank 1 ($C088-$C08F), else bank 2 ($C080-$C087)
};

std::unique_ptr<Card> MakeLanguageCard();

// The state of the language card in slot 0, null without one.
LanguageCardState* LanguageCardOf(Machine& m);
const LanguageCardState* LanguageCardOf(const Machine& m);
// Maps $D000-$FFFF as the card's state says (after that state was set from outside).
void MapLanguageCard(Machine& m);
