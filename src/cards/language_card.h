// The 16 KiB language card in slot 0: the $C080-$C08F switch and its block copies.
#pragma once

#include <cstdint>
#include <memory>

struct Machine;

// The card's RAM and its switch state.
struct LanguageCardState {
    uint8_t RAMLan[16384] = {}; // bank 0, bank 1, then $E000-$FFFF
    uint8_t IOLanRead = 0;      // $D000-$FFFF read from the card's RAM (1) or the ROM (0)
    uint8_t IOLanWrite = 1;     // writes to $D000-$FFFF go to the card's RAM
    uint8_t IOLanWriteBis = 0;  // the pre-write flip-flop
    int32_t IOLanPage = 0;      // the $D000 bank
};

class Card;
// The card of slot 0; its state is the machine's LanguageCardState.
std::unique_ptr<Card> MakeLanguageCard();

// The switch: a read or a write of $C080 + low selects the read source and the bank alike;
// only two successive reads of odd addresses enable writing.
void IOLan(Machine& m, uint8_t low, bool write);

void CommuteIn(Machine& m, int page);
void CommuteOut(Machine& m, int page);
void CommutePage(Machine& m, int page);
