// The 16 KiB language card in slot 0: the $C080-$C08F switch and its block copies.
#pragma once

#include <cstdint>

uint8_t IORdLan(uint8_t low);
void IOWrLan(uint8_t low, uint8_t value);
// The switch: a read or a write of $C080 + low selects the read source and the bank alike;
// only two successive reads of odd addresses enable writing.
void IOLan(uint8_t low, bool write);

void CommuteIn(int page);
void CommuteOut(int page);
void CommutePage(int page);
