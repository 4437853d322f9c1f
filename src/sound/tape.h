// The cassette.
#pragma once

#include <cstdint>

// The cassette input level as the $C060 read returns it; also advances the tape.
int32_t ReadTape();
