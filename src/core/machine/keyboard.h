// The keyboard latch: the code of the last key and its strobe in bit 7.
#pragma once

#include <atomic>
#include <cstdint>

struct Machine;

struct Keyboard {
    std::atomic<uint8_t> KeyCode{0};
};

// Latches a host key; returns 1 when the key is not one the machine takes.
int KeyPressed(Machine& m, const char* bytes, long count);
void InitKeyboard(Machine& m);
// The $C010 access: clears the strobe without losing a key latched meanwhile.
void ClearKeyStrobe(Machine& m);
