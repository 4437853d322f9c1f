// The keyboard latch: the code of the last key and its strobe in bit 7, and the keys typed ahead
// of the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

struct Machine;

// The host keys waiting while the program has not read the last one.
constexpr size_t TypeAheadLimit = 16;

struct Keyboard {
    std::atomic<uint8_t> KeyCode{0};
    // On the emulation thread only: the keys typed ahead, oldest first, then those of a paste;
    // the next enters the latch when the program clears the strobe.
    std::deque<uint8_t> typedAhead;
    std::string pasted;
    size_t pastedNext = 0;
    std::atomic<size_t> pasteLeft{0}; // for the window: keys of the paste not latched yet
};

// The latch code of a host key (bit 7 set), or -1 when the machine does not take it.
int AppleKeyCode(const char* bytes, long count);
// Latches a host key at once; returns 1 when the key is not one the machine takes.
int KeyPressed(Machine& m, const char* bytes, long count);
// A host key typed: latched when the latch is free and nothing waits, else queued (beyond
// TypeAheadLimit keys it is dropped). A key the host repeats is dropped while any key waits:
// held keys repeat no faster than the program reads.
void TypeAhead(Machine& m, uint8_t code, bool repeat);
// The keys of a text (bytes as KeyPressed takes them) typed after those waiting; none are lost.
void PasteAhead(Machine& m, const std::string& keys);
// Forgets the keys waiting (the Reset key, a cancelled paste).
void ForgetTypedAhead(Machine& m);
void InitKeyboard(Machine& m);
// The $C010 access: clears the strobe, and the next waiting key enters the latch.
void ClearKeyStrobe(Machine& m);
