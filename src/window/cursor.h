// The round sight shown over the emulator screen.
#pragma once

#include <QCursor>
#include <cstdint>

// 16 x 16, one bit a pixel: size, depth, hot spot row and column, 16 colour rows and 16 mask
// rows, each a big-endian word with the leftmost pixel in the top bit.
extern const uint8_t CursorImage[68];

// The cursor made from those bytes (colour bit set: black; mask bit clear: transparent).
QCursor MagnifiqueCursor();
