// The Mockingboard: two 6522s at $Cn00-$Cn7F and $Cn80-$CnFF, each driving an AY-3-8910 through
// its ports (port A the data bus, port B bits 0-2 BC1, BDIR and /RESET); the first chip is the
// left channel, the second the right; the 6522s' IRQ outputs drive the slot's IRQ line.
#pragma once

#include <memory>

#include "cards/mockingboard/ay38910.h"
#include "cards/mockingboard/via6522.h"

class Card;

std::unique_ptr<Card> MakeMockingboard();
