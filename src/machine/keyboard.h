// The keyboard latch: the code of the last key and its strobe in bit 7.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> KeyCode;

// Latches a host key; returns 1 when the key is not one the machine takes.
int KeyPressed(const char* bytes, long count);
void InitKeyboard();
// The $C010 access: clears the strobe without losing a key latched meanwhile.
void ClearKeyStrobe();
